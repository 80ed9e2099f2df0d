/*
 * Builds a tree of values and prints it as JSON. Collect hands an initially small root to the
 * registered callbacks in the order they were added, and they fill it through operator[] and
 * Append, which turn a value into an object or array on demand. ToJson then walks the finished
 * tree recursively into one string, escaping texts and picking a form for each number. The
 * callback list and id counter are process-wide and have no lock, so registration and collection
 * must not overlap between threads.
 */
#include "engine/Core/StateDump.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/Core/NumberText.h"
#include "engine/Core/Utf8.h"

namespace engine {

// Content that was not an object is dropped. A missing key is inserted as null, so root["a"]["b"]
// = 1 on a null root builds both levels.
DumpValue& DumpValue::operator[](const std::string& key) {
    if (!std::holds_alternative<Object>(v_)) v_ = Object{};
    return std::get<Object>(v_)[key];
}

// The returned reference points into the vector, so the next Append to the same array may
// invalidate it.
DumpValue& DumpValue::Append(DumpValue v) {
    if (!std::holds_alternative<Array>(v_)) v_ = Array{};
    auto& a = std::get<Array>(v_);
    a.push_back(std::move(v));
    return a.back();
}

namespace {
// JSON must be valid UTF-8: names and texts from outside (a typed command, a file name) may not
// be, so each malformed byte is written as U+FFFD instead of being copied.
void Escape(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            Utf8Char ch = DecodeUtf8At(s, i);
            if (ch.valid) {
                out.append(s, i, ch.length);
            } else {
                out += "\\ufffd";
            }
            // A malformed byte has length 1, so decoding resumes at the very next byte and good
            // text after it is kept.
            i += ch.length;
            continue;
        }
        ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}
}  // namespace

void DumpValue::WriteNumber(std::string& out, const Number& n) {
    if (n.kind == Number::Kind::Signed) {
        out += std::to_string(n.i);
        return;
    }
    if (n.kind == Number::Kind::Unsigned) {
        out += std::to_string(n.u);
        return;
    }
    const double d = n.value;
    // This test comes first because the integer cast below is undefined for NaN and infinity. The
    // 9.0e18 bound likewise keeps the cast inside long long, which ends near 9.22e18.
    if (!std::isfinite(d)) {
        out += "null";
    } else if (d == std::floor(d) && std::fabs(d) < 9.0e18) {
        // A whole double is written as the integer it holds exactly, never in exponent form.
        out += std::to_string(static_cast<long long>(d));
    } else {
        // Every digit needed to read the same value back (as a float when it was given as one).
        out += ShortestNumberText(d, n.single);
    }
}

std::optional<long long> DumpValue::AsInteger() const {
    const Number* n = std::get_if<Number>(&v_);
    if (!n) return std::nullopt;
    if (n->kind == Number::Kind::Signed) return n->i;
    // An unsigned value above LLONG_MAX has no signed form, so it gives nullopt instead of
    // wrapping to a negative.
    if (n->kind == Number::Kind::Unsigned && n->u <= static_cast<unsigned long long>(LLONG_MAX))
        return static_cast<long long>(n->u);
    return std::nullopt;
}

std::optional<unsigned long long> DumpValue::AsUnsigned() const {
    const Number* n = std::get_if<Number>(&v_);
    if (!n) return std::nullopt;
    if (n->kind == Number::Kind::Unsigned) return n->u;
    if (n->kind == Number::Kind::Signed && n->i >= 0) return static_cast<unsigned long long>(n->i);
    return std::nullopt;
}

void DumpValue::Write(std::string& out, int indent, int depth) const {
    auto newline = [&](int d) {
        if (indent <= 0) return;
        out += '\n';
        out.append(static_cast<size_t>(indent * d), ' ');
    };
    if (std::holds_alternative<std::monostate>(v_)) {
        out += "null";
    } else if (auto* b = std::get_if<bool>(&v_)) {
        out += *b ? "true" : "false";
    } else if (auto* n = std::get_if<Number>(&v_)) {
        WriteNumber(out, *n);
    } else if (auto* s = std::get_if<std::string>(&v_)) {
        Escape(out, *s);
    } else if (auto* o = std::get_if<Object>(&v_)) {
        out += '{';
        bool first = true;
        // The map iterates in key order, so members come out sorted by name, not in the order they
        // were set.
        for (auto& [k, v] : *o) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            Escape(out, k);
            out += indent > 0 ? ": " : ":";
            v.Write(out, indent, depth + 1);
        }
        if (!o->empty()) newline(depth);
        out += '}';
    } else if (auto* a = std::get_if<Array>(&v_)) {
        out += '[';
        for (size_t i = 0; i < a->size(); ++i) {
            if (i) out += ',';
            newline(depth + 1);
            (*a)[i].Write(out, indent, depth + 1);
        }
        if (!a->empty()) newline(depth);
        out += ']';
    }
}

std::string DumpValue::ToJson(int indent) const {
    std::string out;
    Write(out, indent, 0);
    out += '\n';
    return out;
}

namespace {
struct DumpProvider {
    int id;
    std::string name;
    StateDump::Provider provider;
};
std::vector<DumpProvider>& Providers() {
    static std::vector<DumpProvider> p;
    return p;
}
// Ids only count up, and Reset leaves the counter alone, so an old id cannot remove a provider
// added later.
int nextProvider = 1;
}  // namespace

int StateDump::AddProvider(std::string name, Provider provider) {
    int id = nextProvider++;
    Providers().push_back({id, std::move(name), std::move(provider)});
    return id;
}

void StateDump::RemoveProvider(int id) {
    std::erase_if(Providers(), [id](const DumpProvider& e) { return e.id == id; });
}

DumpValue StateDump::Collect() {
    DumpValue root;
    root["schema"] = 1;
    // Iterating over a copy lets a provider add or remove providers while it runs. Such changes
    // take effect at the next Collect.
    auto copy = Providers();
    for (auto& e : copy) e.provider(root);
    return root;
}

void StateDump::Reset() { Providers().clear(); }

}  // namespace engine
