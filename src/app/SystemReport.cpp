#include "app/SystemReport.h"

#include "settings/ProgramInfo.h"

namespace SystemReport
{
namespace
{
/** The keys of a product that say nothing about its installation and only make the report long. */
const char* const productKeysLeftOut[] = { "changeLog",     "versionHistory", "additionalInfo", "productImage",
                                           "productManual", "price",          "titleShort",     "miniDesc" };

/** A property the report must not show: one named like a session token or a password. Only the
    name counts: a value that happens to equal the password ("true", say) is as common as any. */
bool isSecret (const juce::Identifier& name)
{
    const auto key = name.toString().toLowerCase();
    return key.contains ("token") || key.contains ("password");
}

/** Removes the secret properties from value, at any depth. */
void removeSecrets (juce::var& value)
{
    if (auto* object = value.getDynamicObject())
    {
        auto& properties = object->getProperties();

        for (int i = properties.size(); --i >= 0;)
        {
            if (isSecret (properties.getName (i)))
                properties.remove (properties.getName (i));
            else
                removeSecrets (*properties.getVarPointerAt (i));
        }
    }
    else if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            removeSecrets (element);
    }
}
} // namespace

juce::String describeInstallations (const juce::var& catalog)
{
    // The catalog in hand is always an object; anything else has no products to describe.
    if (! catalog.isObject())
        return {};

    auto copy = catalog.clone();

    if (auto* products = copy["software"].getArray())
        for (auto& product : *products)
            if (auto* object = product.getDynamicObject())
                for (auto* key : productKeysLeftOut)
                    object->removeProperty (key);

    if (auto* object = copy.getDynamicObject())
        object->removeProperty ("bundles");

    removeSecrets (copy);

    return juce::JSON::toString (copy, false).removeCharacters ("\"{}[],");
}

juce::String describePreferences (const juce::var& preferences)
{
    juce::String block;

    if (auto* object = preferences.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (! isSecret (property.name))
                block << property.name.toString() << ": " << property.value.toString() << "\n";

    return block;
}

juce::String build (const Inputs& inputs)
{
    const auto& machine = inputs.machine;
    const juce::String name (ProgramInfo::name);

    // The device line names the machine's model; a machine that does not tell it gets a plain name.
    const auto device = machine.device.isNotEmpty() ? machine.device : juce::String ("Unknown device");

    const juce::StringArray lines {
        "Report creation date: " + inputs.created.toString (true, true, false, false),
        "",
        name + " version: " + ProgramInfo::version,
        name + " build date: " + machine.buildDate,
        "",
        "===== System =====",
        "",
        device,
        machine.operatingSystem,
        "",
        "CPU Model: " + machine.cpuModel,
        "CPU MHz: " + machine.cpuMhz,
        "CPU Vendor: " + machine.cpuVendor,
        "CPU Amount: " + machine.cpuAmount,
        "CPU Cores: " + machine.cpuCores,
        "Memory: " + machine.memoryMegabytes + " megabyte",
        "",
        "User Language: " + machine.userLanguage,
        "User Region: " + machine.userRegion,
        "Display Language: " + machine.displayLanguage,
        "Display Amount: " + machine.displayAmount,
        "Display Area " + machine.displayArea + " px",
        "",
        "===== Installations =====",
        describeInstallations (inputs.catalog),
        "",
        "===== Preferences =====",
        "",
        describePreferences (inputs.preferences),
    };

    return lines.joinIntoString ("\n");
}
} // namespace SystemReport
