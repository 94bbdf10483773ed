/*
 * Pure cart rules over the library's rows: a product is read from the first row with its id,
 * priced with PriceRules::readCents and summed in int64 with an overflow check. keepWhatAddsUp is
 * the one pass behind both cleanUp and getTotalCents, so the ids kept and the total come from the
 * same walk. toggle builds a candidate cart on a copy and writes it back only when the new
 * product's price still adds up.
 */
#include "library/CartRules.h"

#include "library/LibraryItemContent.h"
#include "library/PriceRules.h"
#include "records/RecordKeys.h"

namespace CartRules
{
namespace
{
bool hasId (const juce::var& record, const juce::String& productId)
{
    return record.hasProperty ("productId") && record["productId"].toString() == productId;
}

const Row* findFirstRow (const juce::String& productId, const Rows& rows)
{
    for (auto& row : rows)
        if (hasId (row.record, productId))
            return &row;

    return nullptr;
}

/** Adds the price of the first row with productId to total, when that product can be bought and
    the sum stays within an int64; otherwise false, and total stays as it was. */
bool addPrice (juce::int64& total, const juce::String& productId, const Rows& rows)
{
    const auto* row = findFirstRow (productId, rows);

    if (row == nullptr || ! isForSale (row->record, row->isBundle))
        return false;

    const auto cents = PriceRules::readCents (row->record["price"]);
    juce::int64 sum = 0;

    // __builtin_add_overflow returns true when total plus cents leaves the int64 range; sum is
    // then not taken, and total keeps its old value.
    if (! cents.has_value() || __builtin_add_overflow (total, *cents, &sum))
        return false;

    total = sum;
    return true;
}

/** What cleanUp keeps of cart, and the sum of its prices. */
juce::StringArray keepWhatAddsUp (const juce::StringArray& cart, const Rows& rows, juce::int64& total)
{
    juce::StringArray kept;
    total = 0;

    // A repeat is skipped before its price is added: cart x,y,x with prices 500 and 250 keeps x,y
    // at a total of 750. An id that cannot be bought or would overflow is dropped, and the ids
    // after it are still tried.
    for (auto& id : cart)
        if (! kept.contains (id) && addPrice (total, id, rows))
            kept.add (id);

    return kept;
}
} // namespace

juce::StringArray splitCart (const juce::String& text)
{
    juce::StringArray ids;
    ids.addTokens (text, ",", "");
    return ids;
}

juce::String joinCart (const juce::StringArray& ids)
{
    return ids.joinIntoString (",");
}

bool isExclusive (const juce::var& record)
{
    return record.getProperty ("exclusive", "false").toString() == "true";
}

bool isForSale (const juce::var& record, bool isBundle)
{
    const auto& freeware = record[RecordKeys::isFreeware()];
    // A bundle counts as not free unless isFreeware is true; any other record needs isFreeware to
    // be explicitly false, so a missing key makes it not for sale.
    const auto notFree = isBundle ? ! isRecordTrue (freeware) : isRecordFalse (freeware);
    return isRecordFalse (record[RecordKeys::hasLicense()]) && notFree;
}

bool canBeBought (const juce::var& record, bool isBundle)
{
    return isForSale (record, isBundle) && PriceRules::readCents (record["price"]).has_value();
}

bool isPurchasable (const juce::String& productId, const Rows& rows)
{
    const auto* row = findFirstRow (productId, rows);
    return row != nullptr && canBeBought (row->record, row->isBundle);
}

Toggled toggle (juce::StringArray& cart, const juce::String& productId, const Rows& rows)
{
    if (cart.contains (productId))
    {
        cart.removeString (productId);
        return Toggled::removed;
    }

    if (! isPurchasable (productId, rows))
        return Toggled::nothing;

    // Changes go to a copy: when the price check below fails, cart stays exactly as it was.
    auto toggled = cart;

    // findFirstRow cannot return nullptr here, because isPurchasable found the row.
    if (isExclusive (findFirstRow (productId, rows)->record))
    {
        toggled.clear();
    }
    else
    {
        for (auto& other : rows)
            if (isExclusive (other.record) && other.record.hasProperty ("productId"))
                toggled.removeString (other.record["productId"].toString());
    }

    // The total covers only what cleanUp would keep of the candidate, so repeats and unbuyable ids
    // add nothing. For example, with cart a,b where a is exclusive, toggling c removes a and then
    // adds c only if b's price plus c's fits.
    auto total = getTotalCents (toggled, rows);

    if (! addPrice (total, productId, rows))
        return Toggled::nothing;

    toggled.add (productId);
    cart = toggled;
    return Toggled::added;
}

juce::StringArray cleanUp (const juce::StringArray& cart, const Rows& rows)
{
    juce::int64 total = 0;
    return keepWhatAddsUp (cart, rows, total);
}

juce::int64 getTotalCents (const juce::StringArray& cart, const Rows& rows)
{
    juce::int64 total = 0;
    keepWhatAddsUp (cart, rows, total);
    return total;
}

juce::String makeCartButtonText (int count)
{
    // A count of 0 gives "0 items in cart".
    return count == 1 ? juce::String ("1 item in cart") : juce::String (count) + " items in cart";
}
} // namespace CartRules
