#pragma once
// A connection that records what is sent to it into a transcript shared by
// all fakes of a test, so the order across connections shows.
#include <string>
#include <utility>
#include <vector>

#include "DcnConnection.h"

namespace korvel {

struct Transcript {
    std::vector<std::pair<std::string, std::string>> sends;  // (connection name, bytes)
    std::vector<std::string> deleted;
};

class FakeConnection final : public DcnConnection {
public:
    FakeConnection(std::string name, Transcript& transcript) : name_(std::move(name)), transcript_(transcript) {}
    ~FakeConnection() override { transcript_.deleted.push_back(name_); }

    bool Send(std::string_view bytes) override {
        transcript_.sends.emplace_back(name_, std::string(bytes));
        return open_;
    }
    bool IsOpen() const override { return open_; }

    void Break() { open_ = false; }

private:
    std::string name_;
    Transcript& transcript_;
    bool open_ = true;
};

}  // namespace korvel
