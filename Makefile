# CADENZOR: the two set-up commands (make run, make test) and the other developer entry points.
# Every target installs what is missing first, through scripts/install-deps.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= build-fuzz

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

run: build
	$(BUILD)/app/ui/cadenzor $(ARGS)

bench: build
	$(BUILD)/bench/cadenzor_bench
	if [ -x $(BUILD)/bench/cadenzor_list_bench ]; then $(BUILD)/bench/cadenzor_list_bench; fi

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCADENZOR_FUZZ=ON -DCADENZOR_UI=OFF \
	  -DCADENZOR_TESTS=OFF -DCADENZOR_BENCH=OFF
	cmake --build $(FUZZ_BUILD) --parallel $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

package: build
	cd $(BUILD) && cpack -G DEB

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) build-asan
