// The network line's rules without a socket: port names, the Telnet stream
// with the COM-PORT-OPTION as byte-array fixtures, and the engine on a line
// whose speed only its device server sets.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "comm/CommPort.h"
#include "comm/Engine.h"
#include "comm/EngineCore.h"
#include "comm/PortAddress.h"
#include "comm/TelnetComPort.h"
#include "comm/jobs/Jobs.h"
#include "sim/Instrument.h"
#include "sim/SimulatedLine.h"
#include "unit/CommFakes.h"
#include "unit/CommTestJob.h"
#include "unit/PacingUnderTest.h"

namespace rq50::comm {
namespace {

using testing::Bytes;
using namespace telnet;

TEST(PortAddress, NamesAreTakenApart) {
    struct Row {
        const char* name;
        LineKind kind;
        const char* host;
        int port;
        const char* text;  ///< PortAddressText, "" when the name is refused
    };
    const Row rows[] = {
        {"/dev/ttyUSB0", LineKind::Local, "", 0, "/dev/ttyUSB0"},
        {"COM3", LineKind::Local, "", 0, "COM3"},
        {"tcp://192.168.1.20:4001", LineKind::RawTcp, "192.168.1.20", 4001,
         "tcp://192.168.1.20:4001"},
        {"RFC2217://Rack-7.plant:2217/", LineKind::Rfc2217, "rack-7.plant", 2217,
         "rfc2217://rack-7.plant:2217"},
        {"rfc2217://[::1]:7000", LineKind::Rfc2217, "::1", 7000, "rfc2217://[::1]:7000"},
        {"tcp://tech:s3cret@10.0.0.5:23", LineKind::RawTcp, "10.0.0.5", 23, "tcp://10.0.0.5:23"},
        {"tcp://host", LineKind::RawTcp, "", 0, ""},
        {"tcp://:4001", LineKind::RawTcp, "", 0, ""},
        {"tcp://host:0", LineKind::RawTcp, "", 0, ""},
        {"tcp://host:65536", LineKind::RawTcp, "", 0, ""},
        {"tcp://host:40x1", LineKind::RawTcp, "", 0, ""},
        {"tcp://::1:4001", LineKind::RawTcp, "", 0, ""},
        {"tcp://host:4001/path", LineKind::RawTcp, "", 0, ""},
        {"telnet://host:23", LineKind::RawTcp, "", 0, ""},
        {"", LineKind::Local, "", 0, ""},
    };
    for (const auto& row : rows) {
        std::string error;
        const auto address = ParsePortAddress(row.name, &error);
        if (std::string(row.text).empty()) {
            EXPECT_FALSE(address) << row.name;
            EXPECT_FALSE(error.empty()) << row.name;
            continue;
        }
        ASSERT_TRUE(address) << row.name << ": " << error;
        EXPECT_EQ(address->kind, row.kind) << row.name;
        EXPECT_EQ(address->host, row.host) << row.name;
        EXPECT_EQ(address->port, row.port) << row.name;
        EXPECT_EQ(PortAddressText(*address), row.text) << row.name;
    }
}

TEST(PortAddress, RecordsCarryNoPasswordAndOnlyRawTcpHasAFixedSpeed) {
    EXPECT_EQ(PortNameForRecord("rfc2217://tech:s3cret@rack7:2217"), "rfc2217://rack7:2217");
    EXPECT_EQ(PortNameForRecord("tcp://10.0.0.5:23"), "tcp://10.0.0.5:23");
    EXPECT_EQ(PortNameForRecord("/dev/serial/by-id/usb-a@b"), "/dev/serial/by-id/usb-a@b");

    EXPECT_EQ(FixedSpeedReason(*ParsePortAddress("tcp://Rack7:4001")),
              "tcp://rack7:4001 runs at the device server's speed; use rfc2217:// to let RQ50 "
              "switch between 1200 and 9600 bit/s");
    EXPECT_EQ(FixedSpeedReason(*ParsePortAddress("rfc2217://rack7:4001")), "");
    EXPECT_EQ(FixedSpeedReason(*ParsePortAddress("/dev/ttyS0")), "");
}

// ---- The Telnet stream

const Bytes kGreeting = {kIac, kWill, 44,  kIac, kWill, 0,   kIac, kWill,
                         3,    kIac,  kDo, 0,    kIac,  kDo, 3};

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

/// One COM-PORT-OPTION subnegotiation: IAC SB 44, the command and its value,
/// IAC SE.
Bytes ComPortCommand(std::initializer_list<std::uint8_t> commandAndValue) {
    return Cat({{kIac, kSb, 44}, Bytes(commandAndValue), {kIac, kSe}});
}

/// The line settings as the server receives them for `speed`, 8N1, no flow
/// control (RFC 2217 section 3): SET-BAUDRATE, SET-DATASIZE, SET-PARITY,
/// SET-STOPSIZE, SET-CONTROL.
Bytes LineCommands(std::uint32_t speed) {
    return Cat(
        {ComPortCommand({1, static_cast<std::uint8_t>(speed >> 24),
                         static_cast<std::uint8_t>(speed >> 16),
                         static_cast<std::uint8_t>(speed >> 8), static_cast<std::uint8_t>(speed)}),
         ComPortCommand({2, 8}), ComPortCommand({3, 1}), ComPortCommand({4, 1}),
         ComPortCommand({5, 1})});
}

class Telnet : public ::testing::Test {
  protected:
    void SetUp() override {
        telnet.Start();
        EXPECT_EQ(telnet.TakeOutput(), kGreeting);
    }
    TelnetComPort telnet;
    LineSettings line9600{9600, 'N', 8, 1};
};

TEST_F(Telnet, SettingsAndDataWaitForTheServerToAcceptTheOption) {
    telnet.SetLine(line9600);
    telnet.Send({0x00, 0xFF, 0x12});
    EXPECT_TRUE(telnet.TakeOutput().empty()) << "nothing before the server has answered";
    // ser2net answers our requests and says what it does itself.
    EXPECT_TRUE(
        telnet.Receive({kIac, kDo, 44, kIac, kDo, 0, kIac, kWill, 0, kIac, kWill, 3, kIac, kDo, 3})
            .empty());
    EXPECT_EQ(telnet.ComPort(), TelnetComPort::Option::Accepted);
    EXPECT_EQ(telnet.TakeOutput(), Cat({LineCommands(9600), {0x00, 0xFF, 0xFF, 0x12}}));

    // Once accepted, a change of speed goes out at once; the answer is kept
    // and the control command's answer is never needed.
    telnet.SetLine({1200, 'N', 8, 1});
    EXPECT_EQ(telnet.TakeOutput(), LineCommands(1200));
    EXPECT_EQ(telnet.ServerSpeed(), 0);
    telnet.Receive({kIac, kSb, 44, 101, 0, 0, 0x04, 0xB0, kIac, kSe});
    EXPECT_EQ(telnet.ServerSpeed(), 1200);
    telnet.SetDtr(true);
    EXPECT_EQ(telnet.TakeOutput(), (Bytes{kIac, kSb, 44, 5, 8, kIac, kSe}));
}

TEST_F(Telnet, ARefusedOptionReleasesTheDataWithoutSettings) {
    telnet.SetLine(line9600);
    telnet.Send({0x41});
    telnet.Receive({kIac, kDont, 44});
    EXPECT_EQ(telnet.ComPort(), TelnetComPort::Option::Refused);
    EXPECT_EQ(telnet.TakeOutput(), (Bytes{0x41}));
    telnet.SetLine(line9600);
    EXPECT_TRUE(telnet.TakeOutput().empty());
}

TEST_F(Telnet, NegotiationIsAnsweredOnceAndUnknownOptionsAreRefused) {
    struct Row {
        Bytes in;
        Bytes out;
    };
    const Row rows[] = {
        {{kIac, kDo, 44}, {}},                 // our own request answered
        {{kIac, kDo, 44}, {}},                 // again: no change, no answer
        {{kIac, kWill, 1}, {kIac, kDont, 1}},  // server echo: refused
        {{kIac, kDo, 24}, {kIac, kWont, 24}},  // terminal type: refused
        {{kIac, kWill, 0}, {}},                // our DO BINARY answered
        {{kIac, kWont, 0}, {kIac, kDont, 0}},  // binary off: acknowledged
        {{kIac, kWill, 0}, {kIac, kDo, 0}},    // and on again: agreed
        {{kIac, kDont, 3}, {}},                // our WILL SGA refused
        {{kIac, kDo, 3}, {kIac, kWill, 3}},    // then asked for: agreed
        {{kIac, kDont, 3}, {kIac, kWont, 3}},  // and off: acknowledged
    };
    for (const auto& row : rows) {
        telnet.Receive(row.in);
        EXPECT_EQ(telnet.TakeOutput(), row.out) << int(row.in[1]) << " " << int(row.in[2]);
    }
}

TEST_F(Telnet, DataComesOutWhateverWayTheStreamIsCut) {
    telnet.Receive({kIac, kDo, 44});
    telnet.TakeOutput();
    // A frame whose checksum and text hold FFh, amid commands a server may
    // send: no-operation, a line-state notice, a baud answer holding FFh.
    const Bytes stream = {0x00, 0x00, 0x12, kIac, kIac, 0x41, kIac, 241,  0x42, kIac, kSb,
                          44,   106,  0x60, kIac, kSe,  kIac, kSb,  44,   101,  0,    0,
                          kIac, kIac, kIac, kIac, kIac, kSe,  0xC8, kIac, kIac};
    const Bytes data = {0x00, 0x00, 0x12, 0xFF, 0x41, 0x42, 0xC8, 0xFF};
    for (std::size_t cut = 1; cut <= stream.size(); ++cut) {
        TelnetComPort t;
        t.Receive({kIac, kDo, 44});
        Bytes got;
        for (std::size_t at = 0; at < stream.size(); at += cut) {
            const auto end = std::min(stream.size(), at + cut);
            const auto part = t.Receive(Bytes(stream.begin() + at, stream.begin() + end));
            got.insert(got.end(), part.begin(), part.end());
        }
        EXPECT_EQ(got, data) << "pieces of " << cut;
        EXPECT_EQ(t.ServerSpeed(), 0xFFFF) << "pieces of " << cut;
    }
}

// ---- The engine on a raw TCP line

class RawTcpLine : public ::testing::Test, public testing::CommFixture {
  protected:
    void SetUp() override {
        engine.SetCommPacing(rq50::testing::PacingUnderTest());
        std::ifstream in(std::string(RQ50_SIM_INSTRUMENTS_DIR) + "/RQB2.json");
        auto description = nlohmann::json::parse(in);
        description["speed"] = 9600;
        instrument = std::make_unique<sim::Instrument>(
            sim::Instrument::FromJson(description, RQ50_SIM_INSTRUMENTS_DIR));
        line = std::make_unique<sim::SimulatedLine>(clock, instrument.get());
        engine.AttachPort(line.get());
        engine.SetDeviceOverride("tcp://rack7:4001");
    }
    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<sim::SimulatedLine> line;
    const std::string reason =
        "8015:tcp://rack7:4001 runs at the device server's speed; use rfc2217:// to let RQ50 "
        "switch between 1200 and 9600 bit/s";
};

TEST_F(RawTcpLine, TheSpeedSwitchEndsTheJobWithTheReason) {
    testing::TestReadJob job{engine};
    job.Register();
    ASSERT_TRUE(engine.StartCommJob({testing::TestReadJob::kCode, "Test"}));
    ASSERT_TRUE(engine.RunCommJob(120'000));
    EXPECT_EQ(line->SentFrames().size(), 3u) << "three tries, none at the other speed";
    EXPECT_EQ(engine.LastOutcome().code, kErrPortOpen);
    EXPECT_EQ(engine.Speed(), 1200);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{reason});
    EXPECT_FALSE(line->IsOpen());
    core.UnregisterCommJob(testing::TestReadJob::kCode);
}

TEST_F(RawTcpLine, TheBaudRateIsNotChangedOnALineThatCannotFollow) {
    jobs::RegisterAllJobs(engine);
    engine.SetSpeed(9600);
    ws.state.instrumentSpeed = 9600;
    ASSERT_TRUE(jobs::StartBaudRateChange(engine, 1200));
    ASSERT_TRUE(engine.RunCommJob(120'000));
    EXPECT_TRUE(line->SentFrames().empty());
    EXPECT_EQ(engine.LastOutcome().code, kErrPortOpen);
    EXPECT_EQ(engine.Speed(), 9600);
    EXPECT_EQ(ws.state.instrumentSpeed, 9600);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{reason});
}

}  // namespace
}  // namespace rq50::comm
