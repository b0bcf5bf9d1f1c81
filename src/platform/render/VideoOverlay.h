#pragma once
// What the local rewarded video shows: a six-second film of a little machine built from the game's
// own pictures (a plank drops into a gap, the ball rolls over it into the basket taking the coins,
// an end card), with a video player's controls laid over it. No video needed.
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Overlay.h"

namespace vel {

class SpriteLibrary;

/// Appends the video's letterbox, its picture at the view's playback time (dimmed once it ended),
/// and the controls on it: the bottom strip with the progress bar and the time, the countdown
/// badge. The panel, texts and buttons of the view are drawn after this like any overlay's.
void buildVideoPicture(const OverlayView& view, SpriteLibrary& library, int width, int height, DrawList& out);

/// The pictures the film is made of (a test checks that the game ships them all).
const std::vector<std::string>& videoSprites();

}  // namespace vel
