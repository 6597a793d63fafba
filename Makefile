# The two commands a new user needs: `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
# `make test SANITIZE=1`: AddressSanitizer and UndefinedBehaviorSanitizer, in a build of its own.
ifeq ($(SANITIZE),1)
BUILD = build-sanitize
CMAKE_FLAGS += -DCALM_SANITIZE=ON
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
endif

.PHONY: all deps configure build run test bench quality install package clean fuzz windows test-windows

PREFIX ?= $(HOME)/.local

all: build

# What to install: everything (all), or only what the program takes (program).
DEPS ?= all
deps:
	@bash scripts/install-deps.sh $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

# Only the program and the sample clip the README opens: the tests and the
# benchmarks are built by `make test` and `make bench`.
run: DEPS = program
run: configure
	@cmake --build $(BUILD) --target calmora sample_clip
	$(BUILD)/bin/calmora

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

bench: build
	cmake --build $(BUILD) --target benchmarks
	@bash bench/run.sh $(BUILD)

# How steady each way of steadying leaves known-shake clips (bench/quality/); the clips
# are made once and kept in ~/.cache/calmora/quality.
quality: build
	@bash bench/quality/run.sh $(BUILD)

# The parsers' libFuzzer targets (clang), each run FUZZ_TIME seconds.
FUZZ_BUILD ?= fuzz-build
FUZZ_TIME ?= 60
fuzz:
	@cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD)
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TIME)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# $(BUILD)/calmora_<version>_amd64.deb; install it with `sudo apt install ./$(BUILD)/calmora_*.deb`.
package: build
	cmake --build $(BUILD) --target package

# Windows: calmora.exe (one static file), the installer calmora-<version>-setup.exe
# with the converter, the fake converter and the tests, cross-built into
# $(WINDOWS_BUILD) against a static Qt and a static ffmpeg.exe, each built once into
# ~/.cache/calmora (scripts/build-windows-qt.sh, scripts/build-windows-ffmpeg.sh).
WINDOWS_BUILD ?= build-windows
windows:
	@qt="$$(bash scripts/build-windows-qt.sh)" && \
	converter="$$(bash scripts/build-windows-ffmpeg.sh)" && \
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE="$$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
	    -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	    -DCALM_WINDOWS_CONVERTER="$$converter" \
	    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-run.sh;$(CURDIR)/$(WINDOWS_BUILD)/wine" \
	    >/dev/null
	@cmake --build $(WINDOWS_BUILD)

# The Windows tests under wine, headless; the wine server ends with them. Now
# and then wine fails to start a test program at all (no output, 0.02 s), so a
# failed test runs once more; a test that fails twice fails the run.
test-windows: windows
	@bash scripts/test-windows.sh $(WINDOWS_BUILD) --output-on-failure -j2 --repeat until-pass:2

clean:
	rm -rf $(BUILD)
