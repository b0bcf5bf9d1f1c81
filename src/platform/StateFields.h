#pragma once
// Shared game fields by name, so the runner can set and check them and dumps can list them.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vel {

using StateValue = std::variant<bool, int, float, std::string>;

class StateFields {
public:
    struct Field {
        std::string name;
        std::function<StateValue()> get;
        std::function<bool(const StateValue&)> set;  // false when the value has the wrong type
    };

    /// Adds (or replaces) a field; the game registers its shared state once at start.
    static void add(Field f);
    template <class T>
    static void bind(const std::string& name, T& ref) {
        add({name, [&ref] { return StateValue(ref); },
             [&ref](const StateValue& v) {
                 if (auto* p = std::get_if<T>(&v)) {
                     ref = *p;
                     return true;
                 }
                 if constexpr (std::is_same_v<T, float>) {
                     if (auto* i = std::get_if<int>(&v)) {
                         ref = static_cast<float>(*i);
                         return true;
                     }
                 }
                 return false;
             }});
    }
    static const Field* find(const std::string& name);
    static const std::vector<Field>& all();
};

}  // namespace vel
