#pragma once

/** Quits the application: juce::JUCEApplicationBase::quit, and the message loop sees it at once,
    wherever the quit was asked.

    JUCE 7.0.5's Linux loop looks at its quit flag only after it handled an event. A question's
    modal loop, run inside a message's handling, shares the loop's list of handlers with the loop
    it interrupts: when the question's last look found nothing to do, the outer loop takes the
    message it was handling for no event and goes back to sleep in poll. A quit asked after such a
    question (an update installed after "Yes") is received meanwhile, and nothing can wake the loop
    any more (a quit refuses every later message): the program would stay, window frozen and the
    one-copy lock held, until an X event arrives. After this quit a descriptor in the loop's poll
    stays readable, so the loop never sleeps again and ends at its next look. Message thread. */
void quitMessageLoop();
