// The runner of the readers' tests in their sanitized build: a private home folder for this
// process and one JUCE initialiser for every test. None of these tests needs a display.

#include "support/TestProcess.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const qvxtest::PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return qvxtest::runAllTests();
}
