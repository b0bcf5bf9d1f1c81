#pragma once
// Reading JSON that came from outside the program (data files, the player's stored files) without
// trusting it: nesting is bounded before anything recurses, every error of the JSON library becomes
// one exception naming where in the document it happened, and error messages quote values briefly.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel {

/// Deepest nesting of lists and objects any file of ours may have; real files stay below 20.
constexpr int kMaxJsonDepth = 100;

/// A document that is not JSON, nests deeper than kMaxJsonDepth or holds a number no double can
/// hold (1e400). where() is the path to the value at fault ("objects/2/position/0"), "" at the top.
class JsonInputError : public std::runtime_error {
public:
    JsonInputError(std::string where, const std::string& message)
        : std::runtime_error(message), where_(std::move(where)) {}
    const std::string& where() const { return where_; }

private:
    std::string where_;
};

/// Parses a whole document; throws JsonInputError and nothing else.
nlohmann::json parseJsonText(std::string_view text);

/// At most `maxChars` of the value's compact text (then "..."), never recursing past the limit,
/// for quoting a value in an error message.
std::string jsonExcerpt(const nlohmann::json& value, size_t maxChars = 48);

}  // namespace vel
