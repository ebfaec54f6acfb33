// Just enough JSON to read the simulator's trace back in tests.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace glintrow::testing {

// Holds one JSON value as one of six alternatives. The accessors use std::get, so asking for the
// wrong kind throws std::bad_variant_access. Arrays and objects sit behind shared pointers because
// Json is still incomplete where it names itself; copies of a Json share them.
struct Json {
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json>;
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      value;

  // A missing key throws, so a misspelt name fails the test; call Has first when a key is
  // optional.
  const Json& operator[](const std::string& key) const {
    const auto& object = *std::get<std::shared_ptr<Object>>(value);
    auto it = object.find(key);
    if (it == object.end()) throw std::out_of_range("no key " + key);
    return it->second;
  }
  const Json& operator[](size_t i) const { return std::get<std::shared_ptr<Array>>(value)->at(i); }
  bool Has(const std::string& key) const {
    return std::get<std::shared_ptr<Object>>(value)->count(key) > 0;
  }
  size_t Size() const { return std::get<std::shared_ptr<Array>>(value)->size(); }
  int Int() const { return static_cast<int>(std::get<double>(value)); }
  bool Bool() const { return std::get<bool>(value); }
  const std::string& Str() const { return std::get<std::string>(value); }
  std::vector<std::string> Strings() const {
    std::vector<std::string> out;
    for (const Json& item : *std::get<std::shared_ptr<Array>>(value)) out.push_back(item.Str());
    return out;
  }
};

// A recursive descent parser: Value chooses a method by the next character, and each method leaves
// pos_ just past what it read.
class JsonParser {
 public:
  static Json Parse(const std::string& text) {
    JsonParser parser(text);
    Json json = parser.Value();
    parser.Blanks();
    if (parser.pos_ != text.size()) throw std::runtime_error("trailing characters");
    return json;
  }

 private:
  explicit JsonParser(const std::string& text) : text_(text) {}

  void Blanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  char Peek() {
    Blanks();
    if (pos_ >= text_.size()) throw std::runtime_error("unexpected end");
    return text_[pos_];
  }
  void Expect(char c) {
    if (Peek() != c) throw std::runtime_error(std::string("expected ") + c);
    ++pos_;
  }
  // Moves pos_ only on a match, so Value can try one word after another. It skips no blanks
  // itself; Value's Peek has done that.
  bool Word(const char* word) {
    const std::string w = word;
    if (text_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }
  Json Value() {
    const char c = Peek();
    if (c == '{') return ObjectValue();
    if (c == '[') return ArrayValue();
    if (c == '"') return Json{StringValue()};
    if (Word("true")) return Json{true};
    if (Word("false")) return Json{false};
    if (Word("null")) return Json{nullptr};
    // stod stops at the first character that cannot belong to the number: for "12]" it gives 12
    // with used = 2, which leaves pos_ at the bracket. With no number at all it throws.
    size_t used = 0;
    const double number = std::stod(text_.substr(pos_), &used);
    pos_ += used;
    return Json{number};
  }
  std::string StringValue() {
    Expect('"');
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      // The character after a backslash is taken as it stands, so an escaped quote does not end
      // the string.
      if (text_[pos_] == '\\') ++pos_;
      out += text_[pos_++];
    }
    Expect('"');
    return out;
  }
  Json ArrayValue() {
    Expect('[');
    auto array = std::make_shared<Json::Array>();
    // The empty array is settled first, as the loop below demands a value before each comma or
    // closing bracket.
    if (Peek() == ']') {
      ++pos_;
      return Json{array};
    }
    for (;;) {
      array->push_back(Value());
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return Json{array};
    }
  }
  Json ObjectValue() {
    Expect('{');
    auto object = std::make_shared<Json::Object>();
    if (Peek() == '}') {
      ++pos_;
      return Json{object};
    }
    for (;;) {
      Blanks();
      std::string key = StringValue();
      Expect(':');
      (*object)[key] = Value();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect('}');
      return Json{object};
    }
  }

  // Only a reference, so the text must outlive the parser; the one in Parse ends with the call.
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace glintrow::testing
