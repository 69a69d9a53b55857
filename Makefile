# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
ifneq ($(VANTREL_WERROR),)
CMAKE_FLAGS += -DVANTREL_WERROR=ON
endif

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVANTREL_BENCH=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-app $(BUILD)/bin/Vantrel

test: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

bench: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVANTREL_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD)
