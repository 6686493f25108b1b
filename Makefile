# CADENZOR: the two set-up commands (make run, make test) and the other developer entry points.
# Every target installs what is missing first, through scripts/install-deps.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
# A package's build date: the last commit's, unless one is given.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)

.PHONY: all deps configure build test run fuzz bench package install clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

test: build
	QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

# Builds only what it runs: the application and the tools.
run: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target cadenzor chansplt trakmerg songsplt songpack
	$(BUILD)/app/ui/cadenzor $(ARGS)

bench: build
	$(BUILD)/bench/cadenzor_bench
	if [ -x $(BUILD)/bench/cadenzor_list_bench ]; then $(BUILD)/bench/cadenzor_list_bench; fi

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCADENZOR_FUZZ=ON -DCADENZOR_UI=OFF \
	  -DCADENZOR_TESTS=OFF -DCADENZOR_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) --parallel $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The .deb from a build of its own, hardened, without tests and benchmarks, dated by
# SOURCE_DATE_EPOCH; then lintian's verdict on it where lintian is installed: no error and no warning.
package: deps
	$(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH)) cmake -S . -B $(PACKAGE_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADENZOR_HARDENING=ON -DCADENZOR_TESTS=OFF -DCADENZOR_BENCH=OFF
	cmake --build $(PACKAGE_BUILD) --parallel $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
	if command -v lintian >/dev/null; then lintian --fail-on error,warning $(PACKAGE_BUILD)/cadenzor_*.deb; fi

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) build-asan
