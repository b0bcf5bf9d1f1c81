/*
 * Passes the engine's hooks and the timed picture steps to the shared punch, with this glove's own
 * values. A touch during a run starts the chain from Frame02 to ActionCompletion, about 0.24
 * seconds in all, while fixedUpdate slides the capsule.
 */
#include "devices/BoxerGlove.h"

namespace devices {

using Punch = BoxerPunch<BoxerGlove>;

void BoxerGlove::describe(vel::Describe<BoxerGlove>& d) {
    d.field("frame00", &BoxerGlove::frame00)
        .field("frame02", &BoxerGlove::frame02)
        .field("frame04", &BoxerGlove::frame04)
        .field("frame06", &BoxerGlove::frame06)
        .field("sound", &BoxerGlove::sound);
    // BoxerPunch invokes the steps by these strings, so they must match its own.
    d.operation("Frame02", &BoxerGlove::Frame02)
        .operation("Frame04", &BoxerGlove::Frame04)
        .operation("Frame06", &BoxerGlove::Frame06)
        .operation("ActionCompletion", &BoxerGlove::ActionCompletion);
}

void BoxerGlove::onTriggerEnter(vel::Collider2D&) {
    Punch::contact(*this, kTwin);
}
void BoxerGlove::fixedUpdate() {
    Punch::physicsStep(*this, kTwin);
}
void BoxerGlove::Frame02() {
    Punch::frame02(*this, kTwin);
}
void BoxerGlove::Frame04() {
    Punch::frame04(*this);
}
void BoxerGlove::Frame06() {
    Punch::frame06(*this);
}
void BoxerGlove::ActionCompletion() {
    Punch::actionCompletion(*this);
}

}  // namespace devices
