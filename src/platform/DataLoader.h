#pragma once
// Reads scenes and templates from JSON files under the data folder (format in docs/data-format.md).
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/Describe.h"

namespace vel {

class GameObject;

class DataLoader {
public:
    static constexpr int kFormat = 1;
    /// Objects inside each other, counting through templates; real scenes nest a handful.
    static constexpr int kMaxObjectDepth = 64;
    /// Objects one scene, or one template instantiated while the game runs, may make.
    static constexpr size_t kMaxObjects = 50000;

    explicit DataLoader(std::filesystem::path dataDir);
    ~DataLoader();

    const std::filesystem::path& dataDir() const { return dataDir_; }
    /// The scene names in build order, from build-order.json (empty when there is none).
    std::vector<std::string> readBuildOrder();
    bool sceneExists(const std::string& name) const;
    bool templateExists(const std::string& name) const;

    /// Builds every root object of a scene, fields read and references resolved, not yet live.
    std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& name);
    /// Builds a template's object tree, not yet live, named as in the file.
    std::unique_ptr<GameObject> buildTemplate(const std::string& name);
    /// The local position written on a template's root object (0 where the file gives none).
    Vec3 templatePosition(const std::string& name);
    /// The angle about z written on a template's root object (0 where the file gives none).
    float templateRotation(const std::string& name);

private:
    class BuildScope;
    using Deferred = std::vector<std::function<void(const ObjectLookup&)>>;
    const Json& templateJson(const std::string& name);
    std::unique_ptr<GameObject> buildObject(const Json& j, const std::string& file, const std::string& parentPath,
                                            Deferred& deferred, int depth);
    std::unique_ptr<GameObject> buildInstance(const std::string& templateName, const std::string& file,
                                              const std::string& path, int depth);
    void readComponent(GameObject& obj, const Json& j, const std::string& file, const std::string& path,
                       Deferred& deferred);
    void applyOverrides(GameObject& obj, const Json& j, const std::string& file, const std::string& path,
                        Deferred& deferred);

    std::filesystem::path dataDir_;
    std::map<std::string, std::shared_ptr<const Json>> templates_;
    bool building_ = false;
    size_t objectsBuilt_ = 0;
    int objectDepth_ = 0;
};

/// Reads a JSON file; a missing or malformed file is a DataError naming it.
Json readJsonFile(const std::filesystem::path& path, const std::string& shownName);
/// The same, shared: parsed once for the whole process until the file changes.
std::shared_ptr<const Json> sharedJsonFile(const std::filesystem::path& path, const std::string& shownName);

}  // namespace vel
