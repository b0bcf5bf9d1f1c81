#pragma once
// The outside services' own screens, drawn over everything: the two-button dialog and the
// leaderboard view. Laid out here (no video needed) so input and drawing agree on the buttons.
#include <optional>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace vel {

struct OverlayView {
    enum class Kind { Dialog, Leaderboard };
    struct Button {
        int id = 0;
        std::string label;  // what the runner and tests name it by; drawn unless it has an icon
        ScreenRect rect;
        bool primary = false;
        std::string icon;  // a picture drawn instead of a labelled button ("button-close")
    };
    struct Row {
        std::string rank, name, score;
    };

    Kind kind = Kind::Dialog;
    /// Screen pixels per reference pixel (the overlays are laid out for a 1920 × 1080 screen).
    float unit = 1;
    ScreenRect panel, titleRect, bodyRect, rowsRect, headerRect;
    std::string title, body;
    /// A picture for the panel (the game's screen panel, its title on the blue band in white);
    /// empty: the plain cream panel with the title in ink.
    std::string panelPicture;
    /// Column headings over the rows (rank, name, score); the rows under them, rowsRect each, one
    /// below the other.
    Row header;
    std::vector<Row> rows;
    std::vector<Button> buttons;

    const Button* buttonAt(Vec2 p) const {
        for (auto& b : buttons)
            if (b.rect.contains(p)) return &b;
        return nullptr;
    }
};

/// Button ids of the overlays.
enum OverlayButtonId { kDialogPositive = 1, kDialogNeutral = 2, kLeaderboardClose = 3 };

/// The overlay on screen for a screen of this size: an open dialog first, else a leaderboard that
/// was asked for; nothing when neither is up (or the services are not the local ones).
std::optional<OverlayView> currentOverlay(int width, int height);
/// Answers the overlay: chooses the dialog's button or closes the leaderboard.
void activateOverlayButton(int id);

}  // namespace vel
