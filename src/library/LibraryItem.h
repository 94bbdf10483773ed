#pragma once

#include "library/LibraryItemModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LibraryPage;

/** One row of the library: a product or bundle of the catalog. Created by LibraryContent::addProduct,
    which sets page, product and isBundle and then calls updateContent. */
class LibraryItem : public juce::Component, public LibraryItemModel
{
public:
    LibraryItem();
    ~LibraryItem() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Refreshes the row's widgets from its record and its flags. */
    void updateContent();

    const int itemHeight = 86;

    juce::Label titleLabel;
    juce::Label descriptionLabel;

    LibraryPage* page = nullptr;
    bool isBundle = false;
    bool shopMode = false;
    bool busy = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryItem)
};
