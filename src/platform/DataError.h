#pragma once
#include <stdexcept>
#include <string>

namespace vel {

/// A fault in a data file: names the file, the object's path and the field, so a designer can fix it.
class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string objectPath, std::string field, const std::string& message)
        : std::runtime_error(compose(file, objectPath, field, message)),
          file_(std::move(file)), path_(std::move(objectPath)), field_(std::move(field)) {}
    const std::string& file() const { return file_; }
    const std::string& objectPath() const { return path_; }
    const std::string& field() const { return field_; }

private:
    static std::string compose(const std::string& file, const std::string& path, const std::string& field,
                               const std::string& message) {
        std::string s = file;
        if (!path.empty()) s += ": object \"" + path + "\"";
        if (!field.empty()) s += ": field \"" + field + "\"";
        return s + ": " + message;
    }
    std::string file_, path_, field_;
};

}  // namespace vel
