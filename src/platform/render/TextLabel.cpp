/*
 * Keeps a label registered with RenderWorld for as long as it is attached.
 */
#include "platform/render/TextLabel.h"

#include "platform/GameObject.h"
#include "platform/render/RenderWorld.h"

namespace vel {

void TextLabel::onAttach() { engine().system<RenderWorld>().add(this); }
void TextLabel::onDetach() { engine().system<RenderWorld>().remove(this); }

}  // namespace vel
