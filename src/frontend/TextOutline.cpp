/*
 * Rings the object's text label with twelve child labels that together look like an outline. The
 * ring is built once on awake, and each later sync copies the label's current text and look onto
 * every copy still there.
 */
#include "frontend/TextOutline.h"

#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/TextLabel.h"

namespace frontend {

void TextOutline::awake() {
    // Made with the scene, so even a picture of the scene before its first frame shows the outline.
    vel::TextLabel* label = gameObject().getComponent<vel::TextLabel>();
    // Without a label at this point no copies are made, and a label added later gets no outline.
    if (!label) return;
    for (int i = 0; i < kCopies; ++i) {
        // Even steps of 30 degrees: copy 0 sits at (width, 0), copy 3 at (0, width).
        float a = 2.0f * vel::kPi * static_cast<float>(i) / kCopies;
        vel::GameObject& o =
            engine().createObject(gameObject().name + " Outline " + std::to_string(i + 1), &gameObject());
        o.transform().setLocalPosition({width * std::cos(a), width * std::sin(a), 0});
        vel::TextLabel& copy = o.addComponent<vel::TextLabel>();
        copy.color = color;
        copies.emplace_back(&o);
    }
    sync();
}

void TextOutline::start() {
    sync();
}

void TextOutline::update() {
    sync();
}

void TextOutline::sync() {
    vel::TextLabel* label = gameObject().getComponent<vel::TextLabel>();
    if (!label) return;
    for (const vel::ObjectRef& ref : copies) {
        if (!ref) continue;
        vel::TextLabel* copy = ref->getComponent<vel::TextLabel>();
        if (!copy) continue;
        // Compared first, so setText runs only when the words really changed.
        if (copy->text != label->text) copy->setText(label->text);
        copy->fontSize = label->fontSize;
        copy->alignment = label->alignment;
        copy->color = {color.r, color.g, color.b, color.a * label->color.a};  // fades with the label
        copy->sortingOrder = label->sortingOrder - 1;                         // same z, just behind the label
        copy->setEnabled(label->isActiveAndEnabled());
    }
}

}  // namespace frontend
