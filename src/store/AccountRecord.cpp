/*
 * Owns the signed-in account's record; clearAccount drops it.
 */
#include "store/AccountRecord.h"

std::unique_ptr<AccountRecord> currentAccount;

void clearAccount()
{
    currentAccount.reset();
}
