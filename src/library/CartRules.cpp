#include "library/CartRules.h"

#include "library/LeadingNumber.h"
#include "library/LibraryItemContent.h"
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

// Prices beyond this many euros are not prices; the sum stays far from overflowing.
constexpr juce::int64 largestEuros = 1'000'000'000'000LL;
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

bool canBeBought (const juce::var& record, bool isBundle)
{
    const auto& freeware = record[RecordKeys::isFreeware()];
    const auto notFree = isBundle ? ! isRecordTrue (freeware) : isRecordFalse (freeware);
    return isRecordFalse (record[RecordKeys::hasLicense()]) && notFree;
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

    if (isExclusive (findFirstRow (productId, rows)->record))
    {
        cart.clear();
    }
    else
    {
        for (auto& other : rows)
            if (isExclusive (other.record) && other.record.hasProperty ("productId"))
                cart.removeString (other.record["productId"].toString());
    }

    cart.add (productId);
    return Toggled::added;
}

juce::StringArray cleanUp (const juce::StringArray& cart, const Rows& rows)
{
    juce::StringArray kept;

    for (auto& id : cart)
        kept.addIfNotAlreadyThere (id);

    for (int i = kept.size(); --i >= 0;)
        if (! isPurchasable (kept[i], rows))
            kept.remove (i);

    return kept;
}

juce::int64 parsePriceCents (const juce::var& price)
{
    const LeadingNumber number (getPriceText (price), largestEuros);
    auto p = number.position;

    // Two decimals are cents; the third rounds them.
    juce::int64 cents = 0;

    if (*p == '.')
    {
        ++p;

        for (int place = 0; place < 3 && *p >= '0' && *p <= '9'; ++place, ++p)
        {
            const auto digit = static_cast<juce::int64> (*p - '0');

            if (place == 0)
                cents += digit * 10;
            else if (place == 1)
                cents += digit;
            else if (digit >= 5)
                ++cents;
        }
    }

    return number.getSigned (number.whole * 100 + cents);
}

juce::int64 getTotalCents (const juce::StringArray& cart, const Rows& rows)
{
    juce::StringArray counted;
    juce::int64 total = 0;

    for (auto& id : cart)
    {
        if (counted.contains (id))
            continue;

        counted.add (id);

        if (const auto* row = findFirstRow (id, rows))
            total += parsePriceCents (row->record["price"]);
    }

    return total;
}

juce::String formatPrice (juce::int64 cents)
{
    const auto magnitude = std::abs (cents);
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + (cents < 0 ? "-" : "")
        + juce::String (magnitude / 100) + "." + juce::String (magnitude % 100).paddedLeft ('0', 2);
}

juce::String makeCartButtonText (int count)
{
    return count == 1 ? juce::String ("1 item in cart") : juce::String (count) + " items in cart";
}
} // namespace CartRules
