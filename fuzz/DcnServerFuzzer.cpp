// What local programs send to the notification port: each receive is parsed
// as the server parses it, and a command is dispatched over a pool of fake
// connections, some of them broken.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "DcnCommand.h"
#include "DcnDispatch.h"
#include "FakeConnection.h"
#include "FuzzCheck.h"

namespace {

using korvel::fuzz::Require;
using namespace korvel;

constexpr int kMaxClients = 4;
constexpr std::string_view kPrefix = "[DCN_COMMAND::";

// One entry of the harness's mirror of the pool. The pool owns the connection, so the pointer is
// good only until a leave or a sweep deletes it; the name stays usable for comparing with the
// transcript afterwards.
struct Client {
    std::string name;
    FakeConnection* connection;
};

// Parses, formats and parses again, comparing commands and not texts. Text that is no command
// comes back empty, before any property is checked.
std::optional<DcnCommand> ParseChecked(std::string_view received) {
    const auto command = ParseDcnCommand(received);
    if (!command) return command;
    Require(received.starts_with(kPrefix), "a command starts with its prefix");
    Require(ParseDcnCommand(FormatDcnCommand(command->id, command->parameter)) == command,
            "a recognised command formats back to the same command");
    return command;
}

std::size_t SendCount(const Transcript& transcript) { return transcript.sends.size(); }

// Judges one dispatch by what it added to the transcript and did to the pool, so both counts must
// be taken before the dispatch. With sentBefore 3 and four sends now, sentSince holds the send at
// index 3 alone.
void CheckOutcome(const DcnCommand& command, DcnOutcome outcome, const std::string& sender, std::size_t sentBefore,
                  std::size_t clientsBefore, const Transcript& transcript, const CConnectionPool& pool) {
    const auto sentSince =
        std::vector(transcript.sends.begin() + static_cast<long>(sentBefore), transcript.sends.end());
    switch (outcome) {
    case DcnOutcome::Answered:
        Require(command.id == DCN_REQUEST, "only a request is answered");
        Require(sentSince.size() == 1 && sentSince[0] == std::pair(sender, FormatDcnCommand(DCN_REQUEST_ANSWER, 0)),
                "a request gets exactly its answer");
        Require(pool.Count() == clientsBefore, "a request keeps every client");
        break;
    case DcnOutcome::Left:
        Require(command.id == DCN_LEAVE, "only a leave removes its client");
        Require(sentSince.size() == 1 && sentSince[0] == std::pair(sender, FormatDcnCommand(DCN_LEAVE_ANSWER, 0)),
                "a leave gets exactly its answer");
        Require(pool.Count() == clientsBefore - 1 && transcript.deleted.back() == sender,
                "a leave removes and deletes its client only");
        break;
    case DcnOutcome::StopServer:
        Require(command.id == DCN_STOP_SERVER, "only the stop command stops the server");
        Require(sentSince.size() == clientsBefore, "every client hears that the server stops");
        for (const auto& [name, bytes] : sentSince) {
            Require(bytes == FormatDcnCommand(DCN_NOTIFY, DCN_SERVER_STOPPING), "the stop notification");
        }
        break;
    case DcnOutcome::Unsupported:
    case DcnOutcome::Unknown:
        Require(command.id != DCN_REQUEST && command.id != DCN_LEAVE && command.id != DCN_STOP_SERVER,
                "a served command is served");
        Require(sentSince.empty() && pool.Count() == clientsBefore, "an unserved command changes nothing");
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Transcript transcript;
    std::vector<Client> clients;
    const int count = input.ConsumeIntegralInRange(1, kMaxClients);
    {
        CConnectionPool pool;
        for (int i = 0; i < count; ++i) {
            auto connection = std::make_unique<FakeConnection>("client" + std::to_string(i), transcript);
            if (input.ConsumeIntegralInRange(0, 7) == 0) connection->Break();
            clients.push_back({"client" + std::to_string(i), connection.get()});
            pool.Add(std::move(connection));
        }

        while (input.remaining_bytes() > 0 && !clients.empty()) {
            const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, clients.size() - 1);
            const std::string received = input.ConsumeRandomLengthString(kDcnMaxReceive);
            const auto command = ParseChecked(received);
            if (!command) continue;

            const Client sender = clients[index];
            const std::size_t sentBefore = SendCount(transcript);
            const std::size_t clientsBefore = pool.Count();
            const DcnOutcome outcome = DispatchDcnCommand(*command, *sender.connection, pool);
            CheckOutcome(*command, outcome, sender.name, sentBefore, clientsBefore, transcript, pool);
            if (outcome == DcnOutcome::StopServer) break;
            if (outcome == DcnOutcome::Left) clients.erase(clients.begin() + static_cast<long>(index));

            // The server sweeps out the connections found broken now and then.
            if (input.ConsumeBool()) {
                const std::size_t deletedBefore = transcript.deleted.size();
                const auto broken = std::count_if(clients.begin(), clients.end(),
                                                  [](const Client& c) { return !c.connection->IsOpen(); });
                pool.Sweep();
                Require(transcript.deleted.size() - deletedBefore == static_cast<std::size_t>(broken),
                        "a sweep deletes the broken connections");
                for (auto it = transcript.deleted.begin() + static_cast<long>(deletedBefore);
                     it != transcript.deleted.end(); ++it) {
                    std::erase_if(clients, [&](const Client& c) { return c.name == *it; });
                }
                Require(pool.Count() == clients.size() &&
                            std::all_of(clients.begin(), clients.end(),
                                        [](const Client& c) { return c.connection->IsOpen(); }),
                        "a sweep keeps exactly the open connections");
            }
        }
    }
    Require(transcript.deleted.size() == static_cast<std::size_t>(count), "the pool deletes every connection once");
    return 0;
}
