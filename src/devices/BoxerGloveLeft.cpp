/*
 * Runs the same punch as BoxerGlove, through its own instance of the shared template and with
 * mirrored offsets. The pictures change on timed calls, while fixedUpdate moves the capsule and
 * does the put-back.
 */
#include "devices/BoxerGloveLeft.h"

namespace devices {

using Punch = BoxerPunch<BoxerGloveLeft>;

void BoxerGloveLeft::describe(vel::Describe<BoxerGloveLeft>& d) {
    d.field("frame00", &BoxerGloveLeft::frame00)
        .field("frame02", &BoxerGloveLeft::frame02)
        .field("frame04", &BoxerGloveLeft::frame04)
        .field("frame06", &BoxerGloveLeft::frame06)
        .field("sound", &BoxerGloveLeft::sound);
    d.operation("Frame02", &BoxerGloveLeft::Frame02)
        .operation("Frame04", &BoxerGloveLeft::Frame04)
        .operation("Frame06", &BoxerGloveLeft::Frame06)
        .operation("ActionCompletion", &BoxerGloveLeft::ActionCompletion);
}

void BoxerGloveLeft::onTriggerEnter(vel::Collider2D&) {
    Punch::contact(*this, kTwin);
}
// From rest at x -1.33 with a 0.02 second step, the first call moves the capsule 0.4 of the way to
// -2.77, to about -1.91.
void BoxerGloveLeft::fixedUpdate() {
    Punch::physicsStep(*this, kTwin);
}
void BoxerGloveLeft::Frame02() {
    Punch::frame02(*this, kTwin);
}
void BoxerGloveLeft::Frame04() {
    Punch::frame04(*this);
}
void BoxerGloveLeft::Frame06() {
    Punch::frame06(*this);
}
void BoxerGloveLeft::ActionCompletion() {
    Punch::actionCompletion(*this);
}

}  // namespace devices
