#include "platform/JsonInput.h"

#include <vector>

namespace vel {
using nlohmann::json;

namespace {

// Builds the document as nlohmann's own DOM parser does, with two differences: it refuses nesting
// beyond the limit when a list or object opens (so nothing later recurses over a deep value), and
// it knows the path to the value being read, for the error.
class BoundedBuilder final : public nlohmann::json_sax<json> {
public:
    explicit BoundedBuilder(json& root) : root_(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(json::binary(std::move(v))); }

    bool start_object(std::size_t) override { return open(json::value_t::object); }
    bool start_array(std::size_t) override { return open(json::value_t::array); }
    bool key(string_t& k) override {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) override {
        // 406: a number too large for a double, which the library reports without the text around it.
        if (e.id == 406)
            message_ = "number out of range: " + token.substr(0, 40);
        else
            message_ = std::string("not valid JSON: ") + e.what();
        return false;
    }

    const std::string& message() const { return message_; }

    // The path to the value being read when parsing stopped.
    // The path to the value being read when parsing stopped; a deep one keeps its two ends.
    std::string where() const {
        std::string out;
        const size_t n = frames_.size();
        for (size_t i = 0; i < n; ++i) {
            if (n > 8 && i >= 4 && i + 3 < n) {
                if (i == 4) out += "/...";
                continue;
            }
            const Frame& f = frames_[i];
            bool inner = i + 1 < n;  // this frame's current element is the open container above it
            std::string part = f.container->is_array()
                                   ? std::to_string(f.container->size() - (inner && f.container->size() ? 1 : 0))
                                   : f.key.substr(0, 40);
            out += (out.empty() ? "" : "/") + part;
        }
        return out;
    }

private:
    struct Frame {
        json* container;
        std::string key;
    };

    template <class V>
    json* place(V&& v) {
        if (frames_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        json& top = *frames_.back().container;
        if (top.is_array()) {
            top.emplace_back(std::forward<V>(v));
            return &top.back();
        }
        json& slot = top[frames_.back().key];
        slot = json(std::forward<V>(v));
        return &slot;
    }
    template <class V>
    bool put(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(json::value_t type) {
        if (frames_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
            message_ = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        frames_.push_back({place(json(type)), {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    json& root_;
    std::vector<Frame> frames_;
    std::string message_;
};

void excerpt(const json& j, std::string& out, size_t limit) {
    if (out.size() > limit) return;
    switch (j.type()) {
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (const json& e : j) {
                if (out.size() > limit) return;
                if (!first) out += ',';
                first = false;
                excerpt(e, out, limit);
            }
            out += ']';
            return;
        }
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (out.size() > limit) return;
                if (!first) out += ',';
                first = false;
                out += json(it.key().substr(0, limit)).dump(-1, ' ', false, json::error_handler_t::replace);
                out += ':';
                excerpt(it.value(), out, limit);
            }
            out += '}';
            return;
        }
        case json::value_t::string:
            // Cut first, so a long string is never copied whole; a cut letter shows as U+FFFD.
            out += json(j.get_ref<const std::string&>().substr(0, limit + 1))
                       .dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        default:
            out += j.dump();
            return;
    }
}

}  // namespace

json parseJsonText(std::string_view text) {
    json root;
    BoundedBuilder builder(root);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {
        throw JsonInputError(builder.where(), std::string("not valid JSON: ") + e.what());
    }
    if (!ok) throw JsonInputError(builder.where(), builder.message());
    return root;
}

std::string jsonExcerpt(const json& value, size_t maxChars) {
    std::string out;
    excerpt(value, out, maxChars);
    if (out.size() > maxChars) {
        size_t cut = maxChars;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole letters only
        out.resize(cut);
        out += "...";
    }
    return out;
}

}  // namespace vel
