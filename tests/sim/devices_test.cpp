// Devices built alone, each on a bus of its own: no board, no processor.
// What a device claims, what it answers, and what it drives onto its lines.
#include <gtest/gtest.h>

#include <vector>

#include "sim/hw/io_bus.h"
#include "sim/hw/kbc.h"
#include "sim/hw/line.h"
#include "sim/hw/pit.h"
#include "sim/hw/system_control.h"

namespace {

// Every change of a line, in order.
struct Probe {
  std::vector<bool> levels;
  void attach(sim::Line& line) {
    line.connect([this](bool level) { levels.push_back(level); });
    levels.clear();  // connecting reports the level it finds
  }
  int rises() const {
    int n = 0;
    for (bool l : levels) n += l;
    return n;
  }
};

TEST(IoBus, PortsBelongToTheFirstDeviceThatClaimsThemAndTheRestFloatHigh) {
  sim::IoBus bus;
  sim::SystemControl control(bus, true);
  EXPECT_TRUE(bus.claimed(sim::SystemControlB));
  EXPECT_TRUE(bus.claimed(sim::FastGatePort));
  sim::SystemControl second(bus, true);  // a second one finds both ports taken
  bus.write(sim::FastGatePort, 1, sim::FastGateA20);
  EXPECT_TRUE(control.a20Line().level());
  EXPECT_FALSE(second.a20Line().level());
  EXPECT_EQ(bus.read(0x80, 1), 0xFFu);
  EXPECT_EQ(bus.read(0x80, 2), 0xFFFFu);
  EXPECT_EQ(bus.read(0x80, 4), 0xFFFFFFFFu);
  EXPECT_EQ(bus.writes(sim::FastGatePort), 1u);
  EXPECT_EQ(bus.reads(0x80), 3u);
  ASSERT_EQ(bus.log().size(), 4u);
  EXPECT_TRUE(bus.log()[0].write);
}

TEST(Pit, CounterZeroPulsesOut0OncePerPeriodOfTheClock) {
  sim::IoBus bus;
  sim::Pit pit(bus, 1000);
  Probe irq0;
  irq0.attach(pit.out0());
  pit.start(0);
  for (uint64_t now = 0; now < 3500; ++now) pit.clock(now);
  EXPECT_EQ(irq0.rises(), 3);  // at 1000, 2000 and 3000
  EXPECT_EQ(irq0.levels, (std::vector<bool>{true, false, true, false, true, false}));

  // A halted processor: the next zero comes at once, and the period runs from there.
  pit.skipToZero(3600);
  EXPECT_EQ(irq0.rises(), 4);
  for (uint64_t now = 3600; now < 4599; ++now) pit.clock(now);
  EXPECT_EQ(irq0.rises(), 4);
  pit.clock(4600);
  EXPECT_EQ(irq0.rises(), 5);
}

TEST(Pit, WithoutAPeriodTheTimerStandsStill) {
  sim::IoBus bus;
  sim::Pit pit(bus, 0);
  Probe irq0;
  irq0.attach(pit.out0());
  pit.start(0);
  for (uint64_t now = 0; now < 100000; now += 7) pit.clock(now);
  EXPECT_FALSE(pit.running());
  EXPECT_EQ(irq0.rises(), 0);
}

TEST(Pit, ALatchedCountReadsLowThenHighAndCountsDown) {
  sim::IoBus bus;
  sim::Pit pit(bus, 65536);  // one count per instruction
  pit.start(0);
  pit.clock(0x1234);
  bus.write(sim::PitControl, 1, 0x00);  // latch counter 0
  pit.clock(0x2000);                     // the latch holds what it took
  uint32_t low = bus.read(sim::PitCounter0, 1), high = bus.read(sim::PitCounter0, 1);
  EXPECT_EQ(high << 8 | low, 0x10000u - 0x1234u);
  bus.write(sim::PitControl, 1, 0x00);  // a new latch
  low = bus.read(sim::PitCounter0, 1);
  high = bus.read(sim::PitCounter0, 1);
  EXPECT_EQ(high << 8 | low, 0x10000u - 0x2000u);
}

TEST(Pit, ANewReloadValueScalesThePeriod) {
  sim::IoBus bus;
  sim::Pit pit(bus, 65536);
  Probe irq0;
  irq0.attach(pit.out0());
  pit.start(0);
  bus.write(sim::PitControl, 1, 0x36);  // counter 0, low then high byte, mode 3
  bus.write(sim::PitCounter0, 1, 0x00);
  EXPECT_EQ(pit.period(), 65536u);      // the count starts once both bytes are there
  bus.write(sim::PitCounter0, 1, 0x10);  // 1000h: 16 times as fast
  EXPECT_EQ(pit.period(), 0x1000u);
  for (uint64_t now = 0; now <= 4 * 0x1000; ++now) pit.clock(now);
  EXPECT_EQ(irq0.rises(), 4);
  EXPECT_EQ(bus.read(sim::PitControl, 1), 0xFFu);  // the control word cannot be read
}

TEST(KeyboardController, OutputPortDrivesTheA20LineAndTheBufferDrivesIrq1) {
  sim::IoBus bus;
  sim::KeyboardController kbc(bus, true, false, 0);  // takes each byte at once
  Probe a20, irq1;
  a20.attach(kbc.a20Line());
  irq1.attach(kbc.irq());
  bus.write(sim::KbcCommand, 1, sim::KbcWriteOutput);
  bus.write(sim::KbcData, 1, 0xDF);
  bus.write(sim::KbcCommand, 1, sim::KbcWriteOutput);
  bus.write(sim::KbcData, 1, 0xDD);
  EXPECT_EQ(a20.levels, (std::vector<bool>{true, false}));

  ASSERT_TRUE(kbc.press(0x1C0D));  // Enter
  EXPECT_EQ(irq1.levels, (std::vector<bool>{true}));
  EXPECT_EQ(bus.read(sim::KbcCommand, 1) & sim::KbcOutputFull, sim::KbcOutputFull);
  EXPECT_EQ(bus.read(sim::KbcData, 1), 0x1Cu);  // the scan code
  EXPECT_EQ(irq1.levels, (std::vector<bool>{true, false}));
  EXPECT_EQ(kbc.lastKey(), std::optional<uint16_t>(0x1C0D));
}

TEST(KeyboardController, AbsentControllerClaimsNoPortAndTakesNoKey) {
  sim::IoBus bus;
  sim::KeyboardController kbc(bus, false, false);
  EXPECT_FALSE(bus.claimed(sim::KbcData));
  EXPECT_FALSE(bus.claimed(sim::KbcCommand));
  EXPECT_FALSE(kbc.press(0x1C0D));
}

TEST(SystemControl, BitZeroOfPort92hPulsesTheResetLineAndReadsZero) {
  sim::IoBus bus;
  sim::SystemControl control(bus, true);
  Probe reset, a20;
  reset.attach(control.reset());
  a20.attach(control.a20Line());
  bus.write(sim::FastGatePort, 1, sim::FastGateA20);
  EXPECT_EQ(reset.rises(), 0);
  bus.write(sim::FastGatePort, 1, sim::FastGateA20 | sim::FastGateReset);
  EXPECT_EQ(reset.levels, (std::vector<bool>{true, false}));
  EXPECT_EQ(a20.levels, (std::vector<bool>{true}));  // the gate's bit stays as written
  EXPECT_EQ(bus.read(sim::FastGatePort, 1), sim::FastGateA20);
  EXPECT_EQ(control.resets(), 1);
}

TEST(SystemControl, RefreshTogglesAndTheFastGateOnlyWhereTheBoardHasIt) {
  sim::IoBus bus;
  sim::SystemControl control(bus, false);
  EXPECT_NE(bus.read(sim::SystemControlB, 1) & sim::RefreshToggle, bus.read(sim::SystemControlB, 1) & sim::RefreshToggle);
  bus.write(sim::FastGatePort, 1, sim::FastGateA20 | sim::FastGateReset);
  EXPECT_EQ(bus.read(sim::FastGatePort, 1), 0xFFu);
  EXPECT_FALSE(control.a20Line().level());
  EXPECT_EQ(control.resets(), 0);
}

}  // namespace
