// The condition evaluator. It splits a piece of the condensed text at its operators, OR before AND,
// found at parenthesis depth 0 and only where they stand as words, and calls itself on the operands
// from left to right, stopping as soon as the value is known.
#include "tables/conditions.h"

#include <string>

#include "tables/tables_compiler.h"

namespace {

const std::string kBell = "\a";

std::string ErrorInString() { return "   Error in string:  " + errorContext; }

[[noreturn]] void StopInCondition(const std::string& message) {
  StopWithLines({"", kBell + "   Error in playing tables file.", message, ErrorInString()});
}

// Whether the word op stands at i, inside the piece that ends at last.
bool OperatorAt(int i, int last, const std::string& op) {
  const int end = i + static_cast<int>(op.size()) - 1;
  if (end > last) return false;
  for (std::size_t k = 0; k < op.size(); ++k)
    if (SourceAt(i + static_cast<int>(k)) != op[k]) return false;
  return end == last || SourceAt(end + 1) == ' ';
}

// The offset (q counting as 1) of the first word op at parenthesis depth 0 from q to last, or 0.
int DepthZeroSearch(int q, int last, const std::string& op) {
  int depth = 0;
  for (int i = q; i <= last; ++i) {
    const char ch = SourceAt(i);
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if (depth == 0 && (i == q || SourceAt(i - 1) == ' ') && OperatorAt(i, last, op)) return i - q + 1;
  }
  return 0;
}

std::string Trimmed(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// A piece without blanks: a constant or a logical variable.
bool SingleOperand(const std::string& head) {
  if (head == "TRUE") return true;
  if (head == "FALSE") return false;
  if (!IsName(head)) StopInCondition("   " + head + " is not a variable !");
  const LogicalVariable* v = FindVariable(tablesContext.logicalVariables, head);
  if (v == nullptr) StopInCondition("   The boolean variable " + head + " does not exist");
  return v->value != 0;
}

// Operands joined by OR: the first from first, each later one after the blank behind its OR.
bool OrChain(int first, int last, int d, bool negate) {
  int q = first;
  bool result = EvaluateCondition(q, q + d - 3) != negate;
  q = q + d + 1;
  while ((d = DepthZeroSearch(q, last, "OR")) != 0) {
    if (!result) result = EvaluateCondition(q + 1, q + d - 3);
    q = q + d + 1;
  }
  if (!result) result = EvaluateCondition(q + 1, last);
  return result;
}

bool AndChain(int first, int last, int d, bool negate) {
  int q = first;
  bool result = EvaluateCondition(q, q + d - 3) != negate;
  q = q + d + 2;
  while ((d = DepthZeroSearch(q, last, "AND")) != 0) {
    if (result) result = EvaluateCondition(q + 1, q + d - 3);
    q = q + d + 2;
  }
  if (result) result = EvaluateCondition(q + 1, last);
  return result;
}

}  // namespace

bool EvaluateCondition(int first, int last) {
  while (first <= last && SourceAt(first) == ' ') ++first;
  while (first <= last && SourceAt(last) == ' ') --last;
  if (first > last)
    StopWithLines({"", kBell + "   Empty expression encountered.", "   \")\" might be missing."});

  bool negate = false;
  if (OperatorAt(first, last, "NOT")) {
    negate = true;
    first += 4;
    if (OperatorAt(first, last, "NOT")) StopInCondition("   The operator NOT cannot be used twice in a row");
  }

  const std::string piece = SourcePiece(first, last);
  if (piece.find(' ') == std::string::npos) return SingleOperand(Trimmed(piece.substr(0, 9))) != negate;

  if (const int d = DepthZeroSearch(first, last, "OR")) return OrChain(first, last, d, negate);
  if (const int d = DepthZeroSearch(first, last, "AND")) return AndChain(first, last, d, negate);
  if (SourceAt(first) == '(' && SourceAt(last) == ')') return EvaluateCondition(first + 2, last - 2) != negate;
  StopWithLines({"", "", kBell + "   Error in playing tables file.", "", "   Incorrect expression: " + piece,
                 ErrorInString()});
}
