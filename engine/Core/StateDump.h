#pragma once
// The state dump written by `--dump-state FILE` on exit: systems add named providers that fill a
// small value tree with their figures (player vitals, counts of characters and cars, frame
// times). The tree is turned into JSON by the app; providers must only read game state.
#include <functional>
#include <map>
#include <memory>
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
    DumpValue(int i) : v_(static_cast<double>(i)) {}
    DumpValue(long i) : v_(static_cast<double>(i)) {}
    DumpValue(long long i) : v_(static_cast<double>(i)) {}
    DumpValue(unsigned i) : v_(static_cast<double>(i)) {}
    DumpValue(unsigned long i) : v_(static_cast<double>(i)) {}
    DumpValue(unsigned long long i) : v_(static_cast<double>(i)) {}
    DumpValue(float d) : v_(static_cast<double>(d)) {}
    DumpValue(double d) : v_(d) {}
    DumpValue(const char* s) : v_(std::string(s)) {}
    DumpValue(std::string s) : v_(std::move(s)) {}

    // Turns this value into an object (if it is not one) and returns the member.
    DumpValue& operator[](const std::string& key);
    // Turns this value into an array (if it is not one) and appends.
    DumpValue& Append(DumpValue v);

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Object* AsObject() const { return std::get_if<Object>(&v_); }
    const Array* AsArray() const { return std::get_if<Array>(&v_); }
    const double* AsNumber() const { return std::get_if<double>(&v_); }
    const bool* AsBool() const { return std::get_if<bool>(&v_); }
    const std::string* AsString() const { return std::get_if<std::string>(&v_); }

    // JSON text; non-finite numbers are written as null.
    std::string ToJson(int indent = 2) const;

private:
    void Write(std::string& out, int indent, int depth) const;
    std::variant<std::monostate, bool, double, std::string, Object, Array> v_;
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
