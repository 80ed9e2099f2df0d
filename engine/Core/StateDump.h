#pragma once
// The state dump written by `--dump-state FILE` on exit: systems add named providers that fill a
// small value tree with their figures (player vitals, counts of characters and cars, frame
// times). The tree is turned into JSON by the app; providers must only read game state.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class DumpValue {
public:
    using Object = std::map<std::string, DumpValue>;
    using Array = std::vector<DumpValue>;

    DumpValue() = default;
    DumpValue(bool b) : v_(b) {}
    DumpValue(int i) : v_(Number::Signed(i)) {}
    DumpValue(long i) : v_(Number::Signed(i)) {}
    DumpValue(long long i) : v_(Number::Signed(i)) {}
    DumpValue(unsigned i) : v_(Number::Unsigned(i)) {}
    DumpValue(unsigned long i) : v_(Number::Unsigned(i)) {}
    DumpValue(unsigned long long i) : v_(Number::Unsigned(i)) {}
    DumpValue(float d) : v_(Number::Real(d, true)) {}
    DumpValue(double d) : v_(Number::Real(d)) {}
    DumpValue(const char* s) : v_(std::string(s)) {}
    DumpValue(std::string s) : v_(std::move(s)) {}
    // An object or array given whole (an empty list is written as [] rather than null).
    DumpValue(Object o) : v_(std::move(o)) {}
    DumpValue(Array a) : v_(std::move(a)) {}

    // Turns this value into an object (if it is not one) and returns the member.
    DumpValue& operator[](const std::string& key);
    // Turns this value into an array (if it is not one) and appends.
    DumpValue& Append(DumpValue v);

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Object* AsObject() const { return std::get_if<Object>(&v_); }
    const Array* AsArray() const { return std::get_if<Array>(&v_); }
    // Every number reads as a double; integers also read exactly through AsInteger.
    const double* AsNumber() const {
        const Number* n = std::get_if<Number>(&v_);
        return n ? &n->value : nullptr;
    }
    // The exact value of an integer given as one (not a double that happens to be whole).
    std::optional<long long> AsInteger() const;
    std::optional<unsigned long long> AsUnsigned() const;
    const bool* AsBool() const { return std::get_if<bool>(&v_); }
    const std::string* AsString() const { return std::get_if<std::string>(&v_); }

    // JSON text; non-finite numbers are written as null, integers digit for digit, other
    // numbers with the shortest digits that read back as the same value, and malformed UTF-8
    // in texts and names as U+FFFD.
    std::string ToJson(int indent = 2) const;

private:
    // A number keeps the integer it was given, so the JSON has every digit of it.
    struct Number {
        enum class Kind { Real, Signed, Unsigned } kind = Kind::Real;
        double value = 0.0;
        long long i = 0;
        unsigned long long u = 0;
        bool single = false;  // given as a float: written with the digits a float needs
        static Number Real(double d, bool single = false) { return {Kind::Real, d, 0, 0, single}; }
        static Number Signed(long long v) { return {Kind::Signed, static_cast<double>(v), v, 0, false}; }
        static Number Unsigned(unsigned long long v) {
            return {Kind::Unsigned, static_cast<double>(v), 0, v, false};
        }
    };
    void Write(std::string& out, int indent, int depth) const;
    static void WriteNumber(std::string& out, const Number& n);
    std::variant<std::monostate, bool, Number, std::string, Object, Array> v_;
};

class StateDump {
public:
    using Provider = std::function<void(DumpValue& root)>;
    static int AddProvider(std::string name, Provider provider);
    static void RemoveProvider(int id);
    static DumpValue Collect();
    static void Reset();
};

}  // namespace engine
