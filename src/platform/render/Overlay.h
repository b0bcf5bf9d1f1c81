#pragma once
// The outside services' own screens, drawn over everything: the rewarded video, the two-button
// dialog and the leaderboard view. Laid out here (no video needed) so input and drawing agree on
// the buttons.
#include <optional>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/services/AdsService.h"

namespace vel {

struct OverlayView {
    enum class Kind { Dialog, Leaderboard, Video };
    /// A button's colour says what it does: blue answers or leaves, green goes on, red stops.
    enum class Tone { Blue, Go, Stop };
    struct Button {
        int id = 0;
        std::string label;  // what the runner and tests name it by; drawn unless it has an icon
        ScreenRect rect;
        Tone tone = Tone::Blue;
        std::string icon = "";  // a picture drawn instead of a labelled button ("button-close")
    };
    struct Row {
        std::string rank, name, score;
    };
    /// The rewarded video's state, for its drawing.
    struct Playback {
        LocalAds::Phase phase = LocalAds::Phase::Playing;
        double time = 0;    // seconds since the video started
        double length = 0;  // seconds of picture
        /// The picture's second shown: the running time, held on the last frame once it ended.
        double pictureTime() const { return time < length ? time : length; }
        float progress() const { return length > 0 ? static_cast<float>(pictureTime() / length) : 0; }
    };

    Kind kind = Kind::Dialog;
    /// Screen pixels per reference pixel (the overlays are laid out for a 1920 × 1080 screen).
    float unit = 1;
    ScreenRect panel, titleRect, bodyRect, rowsRect, headerRect;
    std::string title, body;
    /// Column headings over the rows (rank, name, score); the rows under them, rowsRect each, one
    /// below the other.
    Row header;
    std::vector<Row> rows;
    std::vector<Button> buttons;
    /// Video: the 16:9 picture (the whole reference screen), its bottom strip with the progress bar,
    /// the bar's track, the time shown beside it and the countdown badge at the top left.
    ScreenRect picture, strip, track, timeRect, badge;
    std::string timeText, badgeText;
    Playback playback;

    const Button* buttonAt(Vec2 p) const {
        for (auto& b : buttons)
            if (b.rect.contains(p)) return &b;
        return nullptr;
    }
};

/// Button ids of the overlays.
enum OverlayButtonId { kDialogPositive = 1, kDialogNeutral = 2, kLeaderboardClose = 3, kVideoSkip = 4, kVideoClose = 5 };

/// The overlay on screen for a screen of this size: a video that plays first, else an open
/// dialog, else a leaderboard that was asked for; nothing when none is up (or the services are
/// not the local ones).
std::optional<OverlayView> currentOverlay(int width, int height);
/// Answers the overlay: chooses the dialog's button, closes the leaderboard, skips or closes the video.
void activateOverlayButton(int id);

}  // namespace vel
