#include "pages/TextPageView.h"

TextPageView::TextPageView (int heightBelowText)
    : spaceBelowText (heightBelowText)
{
    setUpTitleLabel (titleLabel);
    textView.setScrollBarThickness (20);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (textView);
}

void TextPageView::resized()
{
    ClosablePageView::resized();

    titleLabel.setBounds (20, 10, getWidth() - 94, 40);
    textView.setBounds (10, 60, getWidth() - 20, getHeight() - 60 - spaceBelowText);
}
