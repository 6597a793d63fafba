#pragma once
#include "core/converter/runner.h"

namespace calm {

// Takes the output; the converter's log says what it was given.
class Quiet final : public ConverterUse
{
  public:
    int digit() const override { return 3; }
    bool ended(const ExitStatus&, std::string&) override { return true; }
};

} // namespace calm
