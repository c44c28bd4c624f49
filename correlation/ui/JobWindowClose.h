#pragma once

namespace tw::docview {
class Document;
class View;
}

// The first close of a job's secondary window (noise energy, pair
// correlation, velocity wizard) takes its view out of the job before the
// frame closes, so that the job does not count it as its last window and
// close itself. False when the frame is closing already.
bool LeaveJobBeforeClosing(bool& closing, tw::docview::Document* document, tw::docview::View* view);
