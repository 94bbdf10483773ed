#pragma once

#include "theme/LookAndFeelCustom.h"

/** The note of caution at the top of a row's "Install previous version" submenu. It lives with the
    row and is only ever shown inside that menu, never as a child of the row. */
class VersionWarningItem : public juce::Component
{
public:
    VersionWarningItem();
    ~VersionWarningItem() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* cautionText =
        "A note of caution: Previous versions and legacy installers can possibly cause issues on modern systems, "
        "refuse to work, and can interfere with session recall.\n\rOnly use this function if necessary.";

    /** One look for the notes of every row: a look is a table of some two hundred colours, and a
        library has hundreds of rows. */
    juce::SharedResourcePointer<LookAndFeelCustom> look;
    juce::Label cautionLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWarningItem)
};
