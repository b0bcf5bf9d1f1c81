/*
 * Turns the state of the local ad, dialog and leaderboard services into one laid-out OverlayView,
 * and turns a pressed button's id back into a call on the service it belongs to. No state is kept
 * here: each call to currentOverlay builds the view anew from the services and the screen size.
 * Layout is written in reference units around the screen's centre and scaled by a single factor.
 */
#include "platform/render/Overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/services/Services.h"

namespace vel {

namespace {
constexpr float kRefHeight = 1080;
constexpr float kRefWidth = 1920;

// A rectangle of reference size centred at a reference offset from the screen's centre.
ScreenRect centred(int width, int height, float unit, float w, float h, float dx, float dy) {
    // Positive dy is up and the result starts at the lower left corner. At 1920 × 1080 the 440 ×
    // 84 badge at (-700, 458) gets x = 960 - 700 - 220 = 40 and y = 540 + 458 - 42 = 956.
    return {width * 0.5f + (dx - w * 0.5f) * unit, height * 0.5f + (dy - h * 0.5f) * unit, w * unit, h * unit};
}

std::string clockText(double seconds) {
    // Rounds down and pads the seconds: 65.9 gives "1:05", and a negative time gives "0:00".
    int s = static_cast<int>(std::floor(std::max(0.0, seconds)));
    std::string ss = std::to_string(s % 60);
    return std::to_string(s / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
}

// The rewarded video fills the screen: its picture is the whole reference screen, letterboxed on
// other shapes; the controls sit on the picture as a player's would.
OverlayView videoView(const LocalAds& ads, int width, int height, float unit) {
    OverlayView v;
    v.kind = OverlayView::Kind::Video;
    v.unit = unit;
    // Dereferenced without a check, so the caller must have made sure that a video is up.
    const LocalAds::Video& video = *ads.video();
    v.playback = {video.phase, ads.videoTime(), LocalAds::kVideoLength};
    auto at = [&](float w, float h, float dx, float dy) { return centred(width, height, unit, w, h, dx, dy); };
    v.picture = at(kRefWidth, kRefHeight, 0, 0);
    using Phase = LocalAds::Phase;
    switch (video.phase) {
        case Phase::Playing: {
            // The strip is 120 high and centred at -480, so it covers -540 to -420, the picture's
            // bottom edge. The track ends at 580 and the time starts at 640, which keeps them
            // apart.
            v.strip = at(kRefWidth, 120, 0, -480);
            v.track = at(1480, 30, -160, -480);
            v.timeRect = at(260, 60, 770, -480);
            v.timeText = clockText(v.playback.pictureTime()) + " / " + clockText(v.playback.length);
            v.badge = at(440, 84, -700, 458);
            // Rounds up, so 4.2 seconds left reads 5. Taking off 1e-6 stops a rounding error just
            // above a whole number from showing one second too many, and the minimum of 1 below
            // avoids "Reward in 0 s" at the very end.
            int left = static_cast<int>(std::ceil(v.playback.length - v.playback.pictureTime() - 1e-6));
            v.badgeText = "Ad \u00B7 Reward in " + std::to_string(std::max(1, left)) + " s";
            v.buttons.push_back({kVideoSkip, "Skip", at(260, 120, 790, 440), OverlayView::Tone::Stop});
            break;
        }
        case Phase::Ended:
            v.strip = at(kRefWidth, 120, 0, -480);
            v.track = at(1480, 30, -160, -480);
            v.timeRect = at(260, 60, 770, -480);
            // Shows the full length on both sides, whatever the running time has reached.
            v.timeText = clockText(v.playback.length) + " / " + clockText(v.playback.length);
            v.panel = at(1040, 480, 0, 0);
            v.titleRect = at(920, 100, 0, 182);
            v.bodyRect = at(900, 120, 0, 40);
            v.title = "Thanks for watching!";
            v.body = "Close the video to collect your reward.";
            v.buttons.push_back({kVideoClose, "Close", at(380, 120, 0, -125), OverlayView::Tone::Go});
            break;
        case Phase::Loading:
            // Loading has a text but no button, so nothing can be pressed in this phase.
            v.bodyRect = at(900, 90, 0, 70);
            v.body = "Loading video";
            break;
        case Phase::Unavailable:
            v.panel = at(1040, 480, 0, 0);
            v.titleRect = at(920, 100, 0, 182);
            v.bodyRect = at(900, 120, 0, 40);
            v.title = "Video unavailable";
            v.body = "Check your internet connection and try again.";
            // No tone is given, so the button keeps the default blue instead of the green used
            // after a finished video.
            v.buttons.push_back({kVideoClose, "Close", at(380, 120, 0, -125)});
            break;
    }
    return v;
}
}  // namespace

std::optional<OverlayView> currentOverlay(int width, int height) {
    // The smaller ratio makes the whole reference screen fit: 960 × 1080 gives min(0.5, 1) = 0.5.
    // The constants are floats, which keeps this from being integer division.
    const float unit = std::min(width / kRefWidth, height / kRefHeight);
    // The cast gives null for any other ads service, and the check moves on to the dialog.
    // Returning here lets a video hide an open dialog or leaderboard.
    if (auto* ads = dynamic_cast<LocalAds*>(&Services::ads()); ads && ads->video())
        return videoView(*ads, width, height, unit);
    OverlayView v;
    v.unit = unit;
    if (auto* d = dynamic_cast<LocalDialog*>(&Services::dialog()); d && d->openDialog()) {
        const LocalDialog::Dialog& dlg = *d->openDialog();
        v.kind = OverlayView::Kind::Dialog;
        v.title = dlg.title;
        v.body = dlg.message;
        // The title sits in the panel's header band, the message and the answers in its field.
        v.panel = centred(width, height, v.unit, 1040, 620, 0, 0);
        // The panel's top is at 310 and its header band is 110 deep, so it reaches down to 200;
        // the title covers 202 to 302 and stays inside.
        v.titleRect = centred(width, height, v.unit, 920, 100, 0, 252);
        v.bodyRect = centred(width, height, v.unit, 900, 280, 0, 35);
        // Two buttons side by side; one alone sits in the middle. The positive answer is on the right.
        std::vector<OverlayView::Button> bs;
        // The order of the pushes sets the sides: the first button goes left, the second right.
        // Rectangles are filled in below, once the count is known.
        if (dlg.neutral) bs.push_back({kDialogNeutral, dlg.neutral->label, {}});
        if (dlg.positive) bs.push_back({kDialogPositive, dlg.positive->label, {}, OverlayView::Tone::Go});
        float gap = 440;
        for (size_t i = 0; i < bs.size(); ++i) {
            // Two buttons are centred at -220 and 220; at 380 wide that leaves 60 units between
            // them.
            float dx = bs.size() == 1 ? 0 : (i == 0 ? -gap * 0.5f : gap * 0.5f);
            bs[i].rect = centred(width, height, v.unit, 380, 120, dx, -200);
        }
        v.buttons = std::move(bs);
        return v;
    }
    if (auto* lb = dynamic_cast<LocalLeaderboard*>(&Services::leaderboard()); lb && lb->wantsShow()) {
        // The game's own screen panel (as the in-level screens): the title on its blue band, the
        // round close button on its top-right corner, the player's row under column headings.
        v.kind = OverlayView::Kind::Leaderboard;
        v.title = "Leaderboard";
        v.panel = centred(width, height, v.unit, 860, 540, 0, 0);
        v.titleRect = centred(width, height, v.unit, 600, 100, 0, 216);
        // An empty result means no score on the shown board, and a message replaces the headings
        // and the row.
        if (auto best = lb->bestScore(lb->shownBoard())) {
            v.header = {"Rank", "Player", "Levels cleared"};
            v.headerRect = centred(width, height, v.unit, 720, 60, 0, 95);
            v.rowsRect = centred(width, height, v.unit, 720, 120, 0, 10);
            // The view holds a single row, the player's own best, so the rank is fixed at 1.
            v.rows.push_back({"1", "You", std::to_string(*best)});
            v.body = "Each level counts once.";
            v.bodyRect = centred(width, height, v.unit, 720, 80, 0, -110);
        } else {
            v.body = "No score yet: clear a level to get on the board.";
            v.bodyRect = centred(width, height, v.unit, 680, 200, 0, -20);
        }
        // The panel's corner is at (430, 270). A 124-unit button centred at (383, 222) reaches
        // (445, 284), so it juts out a little over both edges.
        v.buttons.push_back({kLeaderboardClose, "Close", centred(width, height, v.unit, 124, 124, 383, 222),
                             OverlayView::Tone::Stop, "button-close"});
        return v;
    }
    return std::nullopt;
}

void activateOverlayButton(int id) {
    // The id alone picks the service. An unknown id, or a service that is not the local one, does
    // nothing.
    if (id == kDialogPositive || id == kDialogNeutral) {
        if (auto* d = dynamic_cast<LocalDialog*>(&Services::dialog()))
            d->choose(id == kDialogPositive ? DialogButton::Positive : DialogButton::Neutral);
    } else if (id == kLeaderboardClose) {
        if (auto* lb = dynamic_cast<LocalLeaderboard*>(&Services::leaderboard())) lb->dismiss();
    } else if (id == kVideoSkip || id == kVideoClose) {
        // Skip and Close make the same call, which is not told which of the two was pressed.
        if (auto* ads = dynamic_cast<LocalAds*>(&Services::ads())) ads->closeVideo();
    }
}

}  // namespace vel
