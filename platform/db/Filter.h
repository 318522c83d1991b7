#pragma once
// The filter expressions of TDataSet::Filter.
//
//   expression := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "not" factor | "(" expression ")" | operand operator operand
//   operand    := field name | [field name] | 'text' | "text" | number | true | false | null
//   operator   := = <> < > <= >=
//
// Keywords ignore case; field names are matched ignoring case. A comparison with a Null field value is
// false (except "= null", which asks for it, and "<> null"). Text that ends with '*', compared with =
// or <>, matches values that start with the text before it. Constants take the type of the field they
// are compared with, so a date field compares with '1/2/2001' as a date.

#include <memory>
#include <string>

#include "platform/db/Forward.h"

namespace zv::detail {

class TFilterExpression {
 public:
  // Parses Text against DataSet's fields; raises EDatabaseError naming the problem.
  TFilterExpression(const std::string& Text, TDataSet* DataSet);
  ~TFilterExpression();
  TFilterExpression(const TFilterExpression&) = delete;
  TFilterExpression& operator=(const TFilterExpression&) = delete;

  // Evaluates the expression on the record the fields show.
  bool Evaluate() const;

  struct TNode;

 private:
  std::unique_ptr<TNode> FRoot;
};

}  // namespace zv::detail
