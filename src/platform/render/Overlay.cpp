#include "platform/render/Overlay.h"

#include <algorithm>

#include "platform/services/Services.h"

namespace vel {

namespace {
constexpr float kRefHeight = 1080;
constexpr float kRefWidth = 1920;

// A rectangle of reference size centred at a reference offset from the screen's centre.
ScreenRect centred(int width, int height, float unit, float w, float h, float dx, float dy) {
    return {width * 0.5f + (dx - w * 0.5f) * unit, height * 0.5f + (dy - h * 0.5f) * unit, w * unit, h * unit};
}
}  // namespace

std::optional<OverlayView> currentOverlay(int width, int height) {
    OverlayView v;
    v.unit = std::min(width / kRefWidth, height / kRefHeight);
    if (auto* d = dynamic_cast<LocalDialog*>(&Services::dialog()); d && d->openDialog()) {
        const LocalDialog::Dialog& dlg = *d->openDialog();
        v.kind = OverlayView::Kind::Dialog;
        v.title = dlg.title;
        v.body = dlg.message;
        v.panel = centred(width, height, v.unit, 1040, 560, 0, 0);
        v.titleRect = centred(width, height, v.unit, 920, 90, 0, 185);
        v.bodyRect = centred(width, height, v.unit, 900, 220, 0, 30);
        // Two buttons side by side; one alone sits in the middle. The positive answer is on the right.
        std::vector<OverlayView::Button> bs;
        if (dlg.neutral) bs.push_back({kDialogNeutral, dlg.neutral->label, {}, false, ""});
        if (dlg.positive) bs.push_back({kDialogPositive, dlg.positive->label, {}, true, ""});
        float gap = 440;
        for (size_t i = 0; i < bs.size(); ++i) {
            float dx = bs.size() == 1 ? 0 : (i == 0 ? -gap * 0.5f : gap * 0.5f);
            bs[i].rect = centred(width, height, v.unit, 380, 120, dx, -180);
        }
        v.buttons = std::move(bs);
        return v;
    }
    if (auto* lb = dynamic_cast<LocalLeaderboard*>(&Services::leaderboard()); lb && lb->wantsShow()) {
        // The game's own screen panel (as the in-level screens): the title on its blue band, the
        // round close button on its top-right corner, the player's row under column headings.
        v.kind = OverlayView::Kind::Leaderboard;
        v.title = "Leaderboard";
        v.panelPicture = "panel";
        v.panel = centred(width, height, v.unit, 860, 540, 0, 0);
        v.titleRect = centred(width, height, v.unit, 600, 100, 0, 216);
        if (auto best = lb->bestScore(lb->shownBoard())) {
            v.header = {"Rank", "Player", "Levels cleared"};
            v.headerRect = centred(width, height, v.unit, 720, 60, 0, 95);
            v.rowsRect = centred(width, height, v.unit, 720, 120, 0, 10);
            v.rows.push_back({"1", "You", std::to_string(*best)});
            v.body = "Each level counts once.";
            v.bodyRect = centred(width, height, v.unit, 720, 80, 0, -110);
        } else {
            v.body = "No score yet: clear a level to get on the board.";
            v.bodyRect = centred(width, height, v.unit, 680, 200, 0, -20);
        }
        OverlayView::Button close{kLeaderboardClose, "Close", centred(width, height, v.unit, 124, 124, 383, 222), false, "button-close"};
        v.buttons.push_back(close);
        return v;
    }
    return std::nullopt;
}

void activateOverlayButton(int id) {
    if (id == kDialogPositive || id == kDialogNeutral) {
        if (auto* d = dynamic_cast<LocalDialog*>(&Services::dialog()))
            d->choose(id == kDialogPositive ? DialogButton::Positive : DialogButton::Neutral);
    } else if (id == kLeaderboardClose) {
        if (auto* lb = dynamic_cast<LocalLeaderboard*>(&Services::leaderboard())) lb->dismiss();
    }
}

}  // namespace vel
