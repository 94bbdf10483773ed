#pragma once

#include "pages/ClosablePageView.h"

/** A closable page without content of its own (it draws nothing and lays out only its close
    button, as every closable page does); it holds its place in the page list, and nothing in the
    program asks for it to be shown. */
class PluginInfoPage : public ClosablePageView
{
public:
    PluginInfoPage() = default;
    ~PluginInfoPage() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInfoPage)
};
