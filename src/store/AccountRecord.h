#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The signed-in user's store session. Created by a successful login, dropped when the session
    goes offline. Message thread only. */
struct AccountRecord
{
    juce::String username, password;
    juce::String firstname, lastname, company;
    juce::String extraText1, extraText2, extraText3, extraText4, extraText5;
    juce::String token;
};

/** The signed-in account; null while nobody is signed in. Readers test it before each use and keep
    no pointer to the record across a return to the message loop. */
extern std::unique_ptr<AccountRecord> currentAccount;

/** Signs out: deletes the record (nothing happens when nobody is signed in). */
void clearAccount();
