/*
 * Makes QVXLibrary the application class that JUCE creates and runs.
 */
#include "app/QVXLibrary.h"

START_JUCE_APPLICATION (QVXLibrary)
