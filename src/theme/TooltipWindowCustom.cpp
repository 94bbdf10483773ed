/*
 * Shows the tooltip of whatever component of the watched window is under the pointer, in a
 * borderless desktop window of its own. A frame callback on the watched component runs
 * checkAtFrame, which at most once per tick interval, and only while the timer is stopped, asks
 * the component under the pointer for its tip; finding one, it runs timerCallback at once and
 * starts the timer. Each tick then follows the pointer, the component and the tip text, and shows,
 * replaces or hides the tip. Once nothing shows and no tip is due, the timer stops and the frames
 * take over again. Presses and wheel turns on the watched window set a flag that the next tick
 * turns into a hide.
 */
#include "theme/TooltipWindowCustom.h"

// The frame callback runs for as long as eachFrame lives, and delayMs is how long the pointer must
// rest before a first tip shows.
TooltipWindowCustom::TooltipWindowCustom (juce::Component& watchedComponent, int millisecondsBeforeTipAppears)
    : juce::Component ("tooltip")
    , watched (watchedComponent)
    , eachFrame (&watchedComponent, [this] { checkAtFrame(); })
    , delayMs (millisecondsBeforeTipAppears)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);

    // Only the presses and wheel turns that dismiss a tip; the pointer's moves need no listening.
    watched.addMouseListener (this, true);
}

TooltipWindowCustom::~TooltipWindowCustom()
{
    // The listener goes before the tip is hidden, and the watched component must still exist at
    // this point.
    watched.removeMouseListener (this);
    hideTip();
}

juce::String TooltipWindowCustom::getTipFor (juce::Component* component)
{
    // No tip while another process is in front or while a button is held, so a drag never brings
    // one up.
    if (component == nullptr || ! juce::Process::isForegroundProcess()
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    // Only a TooltipClient has a tip, and none is given while a modal component blocks it.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
        if (! component->isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}

void TooltipWindowCustom::checkAtFrame()
{
    // At the pace of the ticks, as JUCE's tooltip looked: a tip comes up no later than it did.
    const auto now = juce::Time::getMillisecondCounter();

    // The uint32 subtraction still works across a counter wrap. At 60 frames a second, about every
    // eighth frame looks, because 8 × 16.7 ms is the first multiple past 123 ms; while the timer
    // runs, frames do nothing.
    if (isTimerRunning() || now - lastLookAtRest < (juce::uint32) tickIntervalMs)
        return;

    lastLookAtRest = now;

    // JUCE keeps the component under the pointer up to date from the pointer's events; reading it
    // asks the X server nothing.
    const auto mouseSource = juce::Desktop::getInstance().getMainMouseSource();

    if (! mouseSource.isTouch() && getTipFor (mouseSource.getComponentUnderMouse()).isNotEmpty())
    {
        // The first tick runs now rather than one interval later.
        timerCallback();
        startTimer (tickIntervalMs);
    }
}

void TooltipWindowCustom::timerCallback()
{
    const auto mouseSource = juce::Desktop::getInstance().getMainMouseSource();
    auto* newComp = mouseSource.isTouch() ? nullptr : mouseSource.getComponentUnderMouse();
    const auto newTip = getTipFor (newComp);

    const auto mousePos = mouseSource.getScreenPosition();
    // With restDistance 12, a pointer that moved 20 px since the last tick has not rested, and
    // that restarts the delay below.
    const auto mouseMovedQuickly = mousePos.getDistanceFrom (lastMousePos) > restDistance;
    lastMousePos = mousePos;

    // The SafePointer reads as null once its component is deleted, so a deleted component counts
    // as a change.
    const auto tipChanged = newTip != lastTipUnderMouse || newComp != lastComponentUnderMouse.getComponent();
    const auto now = juce::Time::getApproximateMillisecondCounter();

    lastComponentUnderMouse = newComp;
    lastTipUnderMouse = newTip;

    // Resetting this restarts the delay; with delayMs 700, the tip shows on the first tick more
    // than 700 ms after the last change.
    if (tipChanged || dismissalMouseEventOccurred || mouseMovedQuickly)
        lastCompChangeTime = now;

    const auto showTipHere = [&] {
        // No tip is shown while the pointer is still exactly where the last press happened.
        if (mouseSource.getLastMouseDownPosition() != lastMousePos)
            showTip (mousePos.roundToInt(), newTip);
    };

    // Within quickFollowMs (500 ms) of a hide, a changed tip skips the delay.
    if (isVisible() || now < lastHideTime + quickFollowMs)
    {
        // A tip on the screen, or one that has just gone, is replaced at once.
        if (newComp == nullptr || dismissalMouseEventOccurred || newTip.isEmpty())
            hideTip();
        else if (tipChanged)
            showTipHere();
    }
    else if (newTip.isNotEmpty() && newTip != tipShowing && now > lastCompChangeTime + (juce::uint32) delayMs)
    {
        showTipHere();
    }

    // Nothing shows and nothing is due: the frames watch for a tip coming up.
    if (! isVisible() && newTip.isEmpty())
        stopTimer();
}

// The reentrant flag blocks nested showTip and hideTip calls while bounds, desktop and z-order
// change; the ScopedValueSetter puts it back to false on every exit.
void TooltipWindowCustom::showTip (juce::Point<int> screenPosition, const juce::String& tip)
{
    if (reentrant)
        return;

    const juce::ScopedValueSetter<bool> setter (reentrant, true, false);

    if (tipShowing != tip)
    {
        tipShowing = tip;
        repaint();
    }

    // The display's user area keeps the tip on screen; when no display holds the point, an empty
    // area is passed.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPosition);
    setBounds (getLookAndFeel().getTooltipBounds (tip, screenPosition,
                                                  display != nullptr ? display->userArea : juce::Rectangle<int>()));
    setVisible (true);
    addToDesktop (juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary
                  | juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);
    toFront (false);
    dismissalMouseEventOccurred = false;
}

void TooltipWindowCustom::hideTip()
{
    // lastHideTime is set only on a real hide, which opens the quick-follow window.
    if (! isVisible() || reentrant)
        return;

    tipShowing = {};
    dismissalMouseEventOccurred = false;
    removeFromDesktop();
    setVisible (false);
    lastHideTime = juce::Time::getApproximateMillisecondCounter();
}

void TooltipWindowCustom::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}

void TooltipWindowCustom::mouseEnter (const juce::MouseEvent& e)
{
    // The pointer came onto the tip itself.
    if (e.eventComponent == this)
        hideTip();
}

void TooltipWindowCustom::mouseDown (const juce::MouseEvent&)
{
    // Only a press while a tip shows counts; the next tick hides it.
    if (isVisible())
        dismissalMouseEventOccurred = true;
}

void TooltipWindowCustom::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    if (isVisible())
        dismissalMouseEventOccurred = true;
}

std::unique_ptr<juce::AccessibilityHandler> TooltipWindowCustom::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
