/*
 * Turns JSON scene and template files into trees of game objects. buildScene and buildTemplate
 * open a build scope, then buildObject recurses through children and templates, creates components
 * and has their declared fields read by the readField overloads. References between objects are
 * collected as deferred calls and resolved once the tree of their own file stands. Parsed files
 * are shared by the whole process under a lock, while each loader keeps the templates it has
 * already checked. The code after a ctx.fail relies on that call not returning.
 */
#include "platform/DataLoader.h"

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/JsonInput.h"
#include "platform/Registry.h"

namespace vel {

namespace fs = std::filesystem;

// ---------- field readers ----------

namespace {
const char* typeName(const Json& j) { return j.type_name(); }

// With an empty data folder, template, picture and sound names are accepted without looking for
// their files.
bool loadCheckFiles(const LoadContext& ctx) { return !ctx.dataDir.empty(); }

// Every number that becomes a float: finite as a float and inside the world's range, so nothing
// read from data can hand Box2D an infinity. `list` is the vector or colour it is part of.
float worldNumber(const Json& j, LoadContext& ctx, const Json* list = nullptr) {
    if (!j.is_number())
        ctx.fail(list ? "expected numbers in " + jsonExcerpt(*list) : std::string("expected a number, found ") + typeName(j));
    double v = j.get<double>();
    // Written as a negated <= so that NaN, which compares false, is refused too. The check is made
    // on the double, because a value such as 1e300 does not fit the float it becomes below.
    if (!(std::fabs(v) <= static_cast<double>(kWorldLimit)))
        ctx.fail("a number must be within -100000 to 100000, found " + jsonExcerpt(j));
    return static_cast<float>(v);
}
}  // namespace

size_t jsonArraySize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail(std::string("expected a list, found ") + typeName(j));
    return j.size();
}
// Has no bounds check of its own: i must be below what jsonArraySize returned for the same list.
const Json& jsonArrayAt(const Json& j, size_t i) { return j[i]; }

void readField(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail(std::string("expected true or false, found ") + typeName(j));
    out = j.get<bool>();
}

void readField(const Json& j, int& out, LoadContext& ctx) {
    // A value written as 3.0 is refused as well, since it is held as a floating-point number.
    if (!j.is_number_integer()) ctx.fail(std::string("expected a whole number, found ") + jsonExcerpt(j));
    // A huge unsigned number must not wrap round into the range.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > INT32_MAX) ctx.fail("number out of range: " + jsonExcerpt(j));
    // Without the unsigned check above, 18446744073709551615 would turn into -1 here and pass as
    // valid.
    long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) ctx.fail("number out of range: " + jsonExcerpt(j));
    out = static_cast<int>(v);
}

void readField(const Json& j, float& out, LoadContext& ctx) {
    out = worldNumber(j, ctx);
}

void readField(const Json& j, double& out, LoadContext& ctx) {
    // Goes through float, so a double field gets float precision: 0.1 arrives as about
    // 0.100000001.
    out = worldNumber(j, ctx);
}

void readField(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail(std::string("expected a string, found ") + typeName(j));
    out = j.get<std::string>();
}

namespace {
float component(const Json& j, size_t i, LoadContext& ctx) {
    return worldNumber(j[i], ctx, &j);
}
}  // namespace

void readField(const Json& j, Vec2& out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 2) ctx.fail("expected [x, y], found " + jsonExcerpt(j));
    out = {component(j, 0, ctx), component(j, 1, ctx)};
}

void readField(const Json& j, Vec3& out, LoadContext& ctx) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) ctx.fail("expected [x, y] or [x, y, z], found " + jsonExcerpt(j));
    // A missing z becomes 0. That suits positions, but readTransform has to correct it for scales.
    out = {component(j, 0, ctx), component(j, 1, ctx), j.size() == 3 ? component(j, 2, ctx) : 0.0f};
}

void readField(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
        // Takes two hex digits at a time: "#FF8000" gives 1, 128 / 255 = 0.502 and 0, with alpha
        // 1. The digits were checked above, so stoi cannot throw.
        auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.fail("expected a colour, found " + jsonExcerpt(j));
    // Listed components are held only to the world's number range, not to 0 to 1.
    out = {component(j, 0, ctx), component(j, 1, ctx), component(j, 2, ctx), j.size() == 4 ? component(j, 3, ctx) : 1.0f};
}

void readField(const Json& j, TemplateRef& out, LoadContext& ctx) {
    readField(j, out.name, ctx);
    // An empty name is a valid value meaning no template, so no file is looked for.
    if (out.name.empty() || !loadCheckFiles(ctx)) return;
    if (!fileExists(ctx.dataDir / "templates" / (out.name + ".json")))
        ctx.fail("no template named \"" + out.name + "\" (templates/" + out.name + ".json)");
}

void readField(const Json& j, SpriteRef& out, LoadContext& ctx) {
    readField(j, out.name, ctx);
    if (out.name.empty() || !loadCheckFiles(ctx)) return;
    if (!fileExists(ctx.dataDir / "sprites" / (out.name + ".svg")))
        ctx.fail("no picture named \"" + out.name + "\" (sprites/" + out.name + ".svg)");
}

void readField(const Json& j, ClipRef& out, LoadContext& ctx) {
    readField(j, out.name, ctx);
    if (out.name.empty() || !loadCheckFiles(ctx)) return;
    // A clip may come from either folder, so it fails only when both lack the name.
    if (!fileExists(ctx.dataDir / "sounds" / (out.name + ".json")) &&
        !fileExists(ctx.dataDir / "music" / (out.name + ".txt")))
        ctx.fail("no sound or tune named \"" + out.name + "\"");
}

void readField(const Json& j, ObjectRef& out, LoadContext& ctx) {
    std::string name;
    readField(j, name, ctx);
    // Cleared before the empty-name return, so an override of "" removes a reference that the
    // template had set.
    out = ObjectRef();
    if (name.empty()) return;
    if (!ctx.deferred) ctx.fail("object references are not allowed here");
    LoadContext where = ctx;  // copied: the error must name this field, not the last one read
    where.deferred = nullptr;
    // The field's address is kept until the references are resolved, so the field must not move or
    // be destroyed before then. The lookup has to wait because the named object may not be built
    // yet.
    ObjectRef* target = &out;
    ctx.deferred->push_back([target, name, where](const ObjectLookup& lookup) {
        GameObject* o = lookup(name);
        if (!o) where.fail("no object named \"" + name + "\" in this file");
        *target = ObjectRef(o);
    });
}

// ---------- files ----------

std::shared_ptr<const Json> sharedJsonFile(const fs::path& path, const std::string& shownName) {
    // Parsed once per text of the file for the whole process: the level checker builds each level,
    // and every template in it, hundreds of times. Reading is cheap, parsing is not; a file whose
    // text changed in any way is parsed again.
    struct Parsed {
        std::string text;
        std::shared_ptr<const Json> json;
    };
    static std::mutex lock;
    static std::map<std::string, Parsed> known;
    // The file is read on every call, even when its parsed form is known, because the stored text
    // is compared with it to notice a change.
    FileRead read = readWholeFile(path);
    // A missing file has no error text, so the message then ends after "cannot open the file".
    if (read.status != FileRead::Ok)
        throw DataError(shownName, "", "", "cannot open the file" + (read.error.empty() ? "" : ": " + read.error));
    std::string text = std::move(read.content);
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = known.find(path.string());
        if (it != known.end() && it->second.text == text) return it->second.json;
    }
    // Parsed outside the lock so that other threads need not wait. Two threads may parse the same
    // text at once; the later one replaces the entry, and both results stay usable.
    std::shared_ptr<const Json> json;
    try {
        json = std::make_shared<const Json>(parseJsonText(text));
    } catch (const JsonInputError& e) {
        // The position the parser reports is passed on as the error's field.
        throw DataError(shownName, "", e.where(), e.what());
    }
    std::lock_guard<std::mutex> guard(lock);
    // Replacing an entry does not disturb callers still using the old document: their shared
    // pointers keep it alive.
    known[path.string()] = {std::move(text), json};
    return json;
}

// Returns a copy, so the caller may change it without touching the shared document.
Json readJsonFile(const fs::path& path, const std::string& shownName) { return *sharedJsonFile(path, shownName); }

DataLoader::DataLoader(fs::path dataDir) : dataDir_(std::move(dataDir)) {}
DataLoader::~DataLoader() = default;

std::vector<std::string> DataLoader::readBuildOrder() {
    fs::path p = dataDir_ / "build-order.json";
    // A missing build order is not an error and gives an empty list.
    if (dataDir_.empty() || !fileExists(p)) return {};
    Json j = readJsonFile(p, "build-order.json");
    LoadContext ctx{"build-order.json", "", "scenes", dataDir_, nullptr};
    if (!j.is_object() || !j.contains("scenes")) ctx.fail("expected {\"format\": 1, \"scenes\": [...]}");
    std::vector<std::string> out;
    readField(j["scenes"], out, ctx);
    return out;
}

// A name stands for one file directly in the folder, so "a/b" counts as not existing even if such
// a path is there.
bool DataLoader::sceneExists(const std::string& name) const {
    return !name.empty() && name.find('/') == std::string::npos && fileExists(dataDir_ / "scenes" / (name + ".json"));
}

bool DataLoader::templateExists(const std::string& name) const {
    return !name.empty() && name.find('/') == std::string::npos &&
           fileExists(dataDir_ / "templates" / (name + ".json"));
}

// An entry gets into templates_ only after the checks below, so callers may index "object"
// directly. Once there, it is returned without looking at the file again.
const Json& DataLoader::templateJson(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return *it->second;
    std::string shown = "templates/" + name + ".json";
    if (!templateExists(name)) throw DataError(shown, "", "", "no such template");
    std::shared_ptr<const Json> j = sharedJsonFile(dataDir_ / "templates" / (name + ".json"), shown);
    LoadContext ctx{shown, "", "", dataDir_, nullptr};
    if (!j->is_object() || !j->contains("object") || !j->at("object").is_object())
        ctx.fail("expected {\"format\": 1, \"object\": {...}}");
    if (!j->contains("format") || j->at("format") != kFormat) ctx.fail("unsupported or missing \"format\" (expected 1)");
    return *templates_.emplace(name, std::move(j)).first->second;
}

namespace {
// Searches depth first, an object before its children. If several share a name, the first one met
// wins.
GameObject* lookupIn(GameObject& o, const std::string& name) {
    if (o.name == name) return &o;
    for (auto& c : o.children())
        if (GameObject* f = lookupIn(*c, name)) return f;
    return nullptr;
}

// A reference names an object anywhere in the file, or a path from one of its roots ("Panel/Goal Text").
ObjectLookup lookupOver(std::vector<GameObject*> roots) {
    // The roots are captured by value because the returned function outlives the parameter. It
    // holds plain pointers, so the objects must still exist when it is called.
    return [roots](const std::string& ref) -> GameObject* {
        size_t slash = ref.find('/');
        for (GameObject* r : roots) {
            if (slash == std::string::npos) {
                if (GameObject* f = lookupIn(*r, ref)) return f;
            } else if (r->name == ref.substr(0, slash)) {
                // Only the first slash separates the root's name; the rest goes to find() whole.
                // If this root has no such path, later roots of the same name are tried.
                if (GameObject* f = r->find(ref.substr(slash + 1))) return f;
            }
        }
        return nullptr;
    };
}

// Applies only the keys that are present, so an instance keeps its template's value for each one
// left out.
void readTransform(GameObject& obj, const Json& j, LoadContext& ctx) {
    Transform& t = obj.transform();
    if (j.contains("position")) {
        ctx.field = "position";
        Vec3 p;
        readField(j["position"], p, ctx);
        t.setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        ctx.field = "rotation";
        const Json& r = j["rotation"];
        // A single number is a turn about z: 90 gives (0, 0, 90).
        if (r.is_number()) {
            float z = 0;
            readField(r, z, ctx);
            t.setLocalEulerAngles({0, 0, z});
        } else {
            Vec3 e;
            readField(r, e, ctx);
            t.setLocalEulerAngles(e);
        }
    }
    if (j.contains("scale")) {
        ctx.field = "scale";
        const Json& s = j["scale"];
        if (s.is_number()) {
            float k = 0;
            readField(s, k, ctx);
            t.setLocalScale({k, k, k});
        } else {
            Vec3 v;
            readField(s, v, ctx);
            // [2, 3] was read as (2, 3, 0), and a z scale of 0 would flatten the object. A single
            // number k needs no such step, as it sets all three axes.
            if (s.size() == 2) v.z = 1;
            t.setLocalScale(v);
        }
    }
}

// The keys an object may have; buildObject refuses others, so a misspelt key is reported.
// "comment" is accepted but not read.
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                   "components", "children", "template", "overrides", "comment"};
}  // namespace

// One whole build (a scene, or a template instantiated while the game runs): its object count and
// nesting start from nothing, and whatever the JSON library throws is bad data in `file`.
class DataLoader::BuildScope {
public:
    BuildScope(DataLoader& loader) : loader_(loader), outer_(loader.building_) {
        // A build started inside another goes on with the outer one's counts, so nesting builds
        // does not get round the limits.
        if (!outer_) {
            loader_.objectsBuilt_ = 0;
            loader_.objectDepth_ = 0;
        }
        loader_.building_ = true;
    }
    // Puts back the earlier state instead of false, so the end of an inner build does not end the
    // outer one.
    ~BuildScope() { loader_.building_ = outer_; }

private:
    DataLoader& loader_;
    bool outer_;
};

std::vector<std::unique_ptr<GameObject>> DataLoader::buildScene(const std::string& name) {
    std::string shown = "scenes/" + name + ".json";
    if (!sceneExists(name)) throw DataError(shown, "", "", "no such scene");
    BuildScope scope(*this);
    try {
        // Held for the whole build, because the shared cache may drop this document if the file
        // changes meanwhile.
        const std::shared_ptr<const Json> file = sharedJsonFile(dataDir_ / "scenes" / (name + ".json"), shown);
        const Json& j = *file;
        LoadContext ctx{shown, "", "", dataDir_, nullptr};
        if (!j.is_object() || !j.contains("objects") || !j.at("objects").is_array())
            ctx.fail("expected {\"format\": 1, \"objects\": [...]}");
        if (!j.contains("format") || j.at("format") != kFormat) ctx.fail("unsupported or missing \"format\" (expected 1)");
        Deferred deferred;
        std::vector<std::unique_ptr<GameObject>> roots;
        for (auto& o : j.at("objects")) roots.push_back(buildObject(o, shown, "", deferred, 0));
        std::vector<GameObject*> raw;
        for (auto& r : roots) raw.push_back(r.get());
        auto lookup = lookupOver(raw);
        // Run only after all the roots are built, so an object can refer to one that comes later
        // in the file.
        for (auto& d : deferred) d(lookup);
        return roots;
    } catch (const Json::exception& e) {
        throw DataError(shown, "", "", std::string("unreadable: ") + e.what());
    }
}

std::unique_ptr<GameObject> DataLoader::buildTemplate(const std::string& name) {
    std::string shown = "templates/" + name + ".json";
    BuildScope scope(*this);
    try {
        return buildInstance(name, shown, "", 0);
    } catch (const Json::exception& e) {
        throw DataError(shown, "", "", std::string("unreadable: ") + e.what());
    }
}

// Reads the root's position from the data without building anything; without the key it is a
// default Vec3.
Vec3 DataLoader::templatePosition(const std::string& name) {
    const Json& root = templateJson(name)["object"];
    Vec3 p;
    if (root.contains("position")) {
        LoadContext ctx{"templates/" + name + ".json", "", "position", dataDir_, nullptr};
        readField(root["position"], p, ctx);
    }
    return p;
}

// Gives only the z angle, from either form that readTransform accepts, and 0 when there is no
// rotation.
float DataLoader::templateRotation(const std::string& name) {
    const Json& root = templateJson(name)["object"];
    if (!root.contains("rotation")) return 0;
    LoadContext ctx{"templates/" + name + ".json", "", "rotation", dataDir_, nullptr};
    const Json& r = root["rotation"];
    float z = 0;
    if (r.is_number()) {
        readField(r, z, ctx);
        return z;
    }
    Vec3 e;
    readField(r, e, ctx);
    return e.z;
}

std::unique_ptr<GameObject> DataLoader::buildInstance(const std::string& templateName, const std::string& file,
                                                      const std::string& path, int depth) {
    // depth counts templates inside templates; plain children keep their parent's depth. 0 to 16
    // pass, so a template that contains itself stops here at 17.
    if (depth > 16) throw DataError(file, path, "template", "templates nested too deep (a template that contains itself?)");
    if (!templateExists(templateName))
        throw DataError(file, path, "template", "no template named \"" + templateName + "\"");
    // Stays valid while nested templates are added to templates_, because the map holds pointers
    // to the documents.
    const Json& tj = templateJson(templateName);
    std::string tfile = "templates/" + templateName + ".json";
    // A list of its own, so names used in the template resolve within this instance and not among
    // the objects of the file that places it.
    Deferred deferred;
    auto obj = buildObject(tj["object"], tfile, "", deferred, depth + 1);
    auto lookup = lookupOver({obj.get()});
    // Resolved before the caller renames the object or applies overrides, so paths start from the
    // root name written in the template.
    for (auto& d : deferred) d(lookup);
    return obj;
}

std::unique_ptr<GameObject> DataLoader::buildObject(const Json& j, const std::string& file,
                                                    const std::string& parentPath, Deferred& deferred, int depth) {
    LoadContext ctx{file, parentPath, "", dataDir_, &deferred};
    if (!j.is_object()) ctx.fail("an object must be a JSON object, found " + jsonExcerpt(j));
    // Bounded before recursing: children and templates inside each other can nest and fan out
    // far beyond anything a scene needs (and beyond the stack and the memory).
    ctx.field = j.contains("template") ? "template" : "children";
    if (objectDepth_ >= kMaxObjectDepth)
        ctx.fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                 " (children and templates inside each other)");
    ++objectDepth_;
    // Lowers the depth on every way out, exceptions included. The limit is checked before the
    // count goes up, so a refused object leaves it balanced.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{objectDepth_};
    ctx.field.clear();
    std::string name;
    if (j.contains("name")) {
        ctx.field = "name";
        readField(j["name"], name, ctx);
    }
    // Under "Panel", the name "Goal" gives "Panel/Goal". An unnamed instance gets its final path
    // below, once its template has supplied the name.
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.objectPath = path;
    for (auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || key == k;
        if (!known) {
            ctx.field = key;
            ctx.fail("unknown key");
        }
    }

    std::unique_ptr<GameObject> obj;
    if (j.contains("template")) {
        std::string tname;
        ctx.field = "template";
        readField(j["template"], tname, ctx);
        obj = buildInstance(tname, file, path, depth);
        if (name.empty()) path = parentPath.empty() ? obj->name : parentPath + "/" + obj->name;
        ctx.objectPath = path;
    } else {
        if (name.empty()) {
            ctx.field = "name";
            ctx.fail("an object needs a name");
        }
        // Counted only in this branch: an instance's root is counted when its template's own
        // object gets here.
        if (++objectsBuilt_ > kMaxObjects)
            ctx.fail("more than " + std::to_string(kMaxObjects) +
                     " objects in one build (templates holding many of each other?)");
        obj = std::make_unique<GameObject>(name);
    }
    // A name given where the template is placed replaces the template's own.
    if (!name.empty()) obj->name = name;

    if (j.contains("tag")) {
        ctx.field = "tag";
        readField(j["tag"], obj->tag, ctx);
    }
    if (j.contains("layer")) {
        ctx.field = "layer";
        readField(j["layer"], obj->layer, ctx);
        if (obj->layer < 0 || obj->layer > 31) ctx.fail("a layer is 0 to 31");
    }
    if (j.contains("active")) {
        ctx.field = "active";
        bool active = true;
        readField(j["active"], active, ctx);
        obj->setActive(active);
    }
    readTransform(*obj, j, ctx);
    if (j.contains("components")) {
        ctx.field = "components";
        size_t n = jsonArraySize(j["components"], ctx);
        // On an instance, these come on top of the components its template already made.
        for (size_t i = 0; i < n; ++i) readComponent(*obj, j["components"][i], file, path, deferred);
    }
    // Comes after the components, so it can set those too, and before the children, so its paths
    // reach the template's children but not the ones this object adds.
    if (j.contains("overrides")) applyOverrides(*obj, j["overrides"], file, path, deferred);
    if (j.contains("children")) {
        ctx.field = "children";
        size_t n = jsonArraySize(j["children"], ctx);
        // Children share this file's deferred list and pass depth on unchanged, since they are not
        // a further template level.
        for (size_t i = 0; i < n; ++i) obj->addChild(buildObject(j["children"][i], file, path, deferred, depth));
    }
    return obj;
}

namespace {
void readFields(Component& c, const TypeInfo& type, const Json& j, LoadContext& ctx, bool allowType) {
    for (auto& [key, value] : j.items()) {
        ctx.field = key;
        // "type" is skipped for an entry of a component list; in an override it is treated as a
        // field name.
        if (allowType && key == "type") continue;
        // Handled before the declared fields, so a field that a type declares as "enabled" would
        // not be reached from data.
        if (key == "enabled") {
            auto* b = dynamic_cast<Behaviour*>(&c);
            if (!b) ctx.fail("only behaviours can be disabled");
            bool e = true;
            readField(value, e, ctx);
            b->setEnabled(e);
            continue;
        }
        const FieldInfo* f = type.field(key);
        if (!f) ctx.fail("unknown field of " + type.name);
        f->read(c, value, ctx);
    }
}
}  // namespace

void DataLoader::readComponent(GameObject& obj, const Json& j, const std::string& file, const std::string& path,
                               Deferred& deferred) {
    LoadContext ctx{file, path, "components", dataDir_, &deferred};
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        ctx.fail("a component needs a \"type\"");
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = registry().find(typeName);
    // A registered type without a create function is reported as unknown too.
    if (!type || !type->create) {
        ctx.field = "type";
        ctx.fail("unknown component type \"" + typeName + "\"");
    }
    auto c = type->create();
    // Taken before the move below, which leaves c empty.
    Component& ref = *c;
    // Attached before its fields are read, because "enabled": false calls setEnabled(), which uses
    // the component's game object.
    obj.attachComponent(std::move(c), type);
    readFields(ref, *type, j, ctx, true);
}

void DataLoader::applyOverrides(GameObject& obj, const Json& j, const std::string& file, const std::string& path,
                                Deferred& deferred) {
    LoadContext ctx{file, path, "overrides", dataDir_, &deferred};
    if (!j.is_object()) ctx.fail("expected {\"Type\": {...}, \"Child/Path:Type\": {...}}");
    for (auto& [key, fields] : j.items()) {
        ctx.field = "overrides/" + key;
        // Splits at the last colon: "Panel/Icon:TouchBox" means TouchBox on the child
        // "Panel/Icon", while plain "TouchBox" means the instance's root.
        size_t colon = key.rfind(':');
        std::string childPath = colon == std::string::npos ? "" : key.substr(0, colon);
        std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
        GameObject* target = childPath.empty() ? &obj : obj.find(childPath);
        if (!target) ctx.fail("no child \"" + childPath + "\" in this template");
        // Type names must match exactly. With two components of one type on the target, only the
        // first can be overridden.
        Component* comp = nullptr;
        for (auto& c : target->components())
            if (c->typeInfo().name == typeName) {
                comp = c.get();
                break;
            }
        if (!comp) ctx.fail("no component " + typeName + " on \"" + (childPath.empty() ? obj.name : childPath) + "\"");
        if (!fields.is_object()) ctx.fail("expected an object of fields");
        // A copy, so that errors in the fields name the child's path while ctx keeps the
        // instance's.
        LoadContext fctx = ctx;
        fctx.objectPath = childPath.empty() ? path : path + "/" + childPath;
        // Fields that the override does not name keep the values they had from the template.
        readFields(*comp, comp->typeInfo(), fields, fctx, false);
    }
}

}  // namespace vel
