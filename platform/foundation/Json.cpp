#include "foundation/Json.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

using json = nlohmann::ordered_json;

// Builds a Value straight from the parser's events, without an intermediate tree.
class ValueBuilder final : public nlohmann::json_sax<json> {
  public:
    Value result;
    std::string errorMessage;

    bool null() override { return add(Value::null()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t n) override { return add(Value(n)); }
    bool number_unsigned(number_unsigned_t n) override {
        if (n > static_cast<number_unsigned_t>(INT64_MAX)) return add(Value(static_cast<double>(n)));
        return add(Value(static_cast<std::int64_t>(n)));
    }
    bool number_float(number_float_t d, const string_t&) override { return add(Value(d)); }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t&) override { return add(Value::null()); }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        levels_[depth_ - 1].key = std::move(k);
        return true;
    }
    bool end_object() override {
        Level& level = levels_[depth_ - 1];
        Dictionary done;
        done.reserve(level.members.size());
        for (auto& [k, v] : level.members) done.appendUnchecked(std::move(k), std::move(v));
        level.members.clear();
        mergeRepeatedKeys(done);
        --depth_;
        return add(Value(std::move(done)));
    }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override {
        Level& level = levels_[depth_ - 1];
        Array done(std::make_move_iterator(level.elements.begin()), std::make_move_iterator(level.elements.end()));
        level.elements.clear();
        --depth_;
        return add(Value(std::move(done)));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        errorMessage = e.what();
        return false;
    }

  private:
    // The members of an object or array being read. A level's lists are kept
    // for the next container at that depth, and each container is made once
    // at its final size: no growing by doubling, no spare capacity kept.
    struct Level {
        bool object = false;
        std::string key;
        std::vector<Dictionary::Entry> members;
        std::vector<Value> elements;
    };

    // Every walk over a value may recurse once per level, so nothing deeper
    // than the limit is ever built.
    bool open(bool object) {
        if (depth_ >= kJSONMaxDepth) {
            errorMessage = "nested deeper than " + std::to_string(kJSONMaxDepth) + " levels";
            return false;
        }
        if (depth_ == levels_.size()) levels_.emplace_back();
        levels_[depth_++].object = object;
        return true;
    }
    bool add(Value v) {
        if (depth_ == 0) {
            result = std::move(v);
            return true;
        }
        Level& top = levels_[depth_ - 1];
        if (top.object) {
            // Looking for the key on every member would make a wide object quadratic;
            // repeated keys are merged once the object is complete.
            top.members.emplace_back(std::move(top.key), std::move(v));
        } else {
            top.elements.push_back(std::move(v));
        }
        return true;
    }
    // As setting each member in turn would leave it: a repeated key keeps its
    // first place and its last value.
    static void mergeRepeatedKeys(Dictionary& d) {
        if (d.size() < 2) return;
        // Most objects are small and have no repeated key: comparing the keys
        // pairwise finds that without the map's allocations.
        if (d.size() <= kPairwiseKeyLimit && !hasRepeatedKey(d)) return;
        std::unordered_map<std::string_view, std::size_t> firstPlace;
        firstPlace.reserve(d.size());
        Dictionary merged;
        merged.reserve(d.size());
        std::vector<Dictionary::Entry*> kept;
        for (auto& entry : d) {
            auto [it, added] = firstPlace.emplace(entry.first, kept.size());
            if (added) {
                kept.push_back(&entry);
            } else {
                kept[it->second]->second = std::move(entry.second);
            }
        }
        if (kept.size() == d.size()) return;
        for (Dictionary::Entry* entry : kept) merged.appendUnchecked(std::move(entry->first), std::move(entry->second));
        d = std::move(merged);
    }

    static constexpr std::size_t kPairwiseKeyLimit = 24;
    static bool hasRepeatedKey(const Dictionary& d) {
        for (auto i = d.begin(); i != d.end(); ++i) {
            for (auto j = d.begin(); j != i; ++j) {
                if (j->first == i->first) return true;
            }
        }
        return false;
    }

    std::vector<Level> levels_;
    std::size_t depth_ = 0;
};

bool toJson(const Value& v, json& out, std::size_t depth = 0) {
    if (depth > kJSONMaxDepth) return false;
    switch (v.type()) {
        case Value::Type::Nil:
        case Value::Type::Null:
            out = nullptr;
            return true;
        case Value::Type::Bool:
            out = v.boolValue();
            return true;
        case Value::Type::Integer:
            out = v.longLongValue();
            return true;
        case Value::Type::Real:
            out = v.doubleValue();
            return true;
        case Value::Type::String:
            out = v.asString();
            return true;
        case Value::Type::Array: {
            out = json::array();
            for (const Value& e : v.asArray()) {
                json child;
                if (!toJson(e, child, depth + 1)) return false;
                out.push_back(std::move(child));
            }
            return true;
        }
        case Value::Type::Dictionary: {
            out = json::object();
            for (const auto& [k, e] : v.asDictionary()) {
                json child;
                if (!toJson(e, child, depth + 1)) return false;
                out[k] = std::move(child);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

Result<Value> parseJSON(std::string_view text) {
    ValueBuilder builder;
    bool ok =
        json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!ok) {
        return Error(kFoundationErrorDomain, kJSONReadError,
                     "The data couldn't be read because it isn't in the correct format.",
                     Value::dictionary({{"detail", Value(builder.errorMessage)}}));
    }
    return std::move(builder.result);
}

Result<std::string> writeJSON(const Value& value, bool pretty) {
    json j;
    if (!toJson(value, j)) {
        return Error(kFoundationErrorDomain, kJSONWriteError, "Invalid type in JSON write");
    }
    try {
        return j.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception& e) {
        return Error(kFoundationErrorDomain, kJSONWriteError, e.what());
    }
}

}  // namespace kv
