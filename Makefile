# Thin wrapper over CMake.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test demo bench fuzz install clean

all: build

build:
	./scripts/ensure-packages.sh demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The browser tests of simulate serve are among the tests: their packages too, npm's included.
test:
	./scripts/ensure-packages.sh test
	./scripts/ensure-packages.sh web
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The demo needs only one program and the two tools.
demo:
	./scripts/ensure-packages.sh demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target simstd mksettings simulate
	./examples/demo.sh $(BUILD)/bin

# Installs the programs, examples, man pages and manuals under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target sim_bench
	./bench/run.sh $(BUILD)/bin
	./bench/analyze.sh $(BUILD)/bin

# Every libFuzzer target of fuzz/ for FUZZ_SECONDS seconds (clang; builds in build-fuzz).
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/ensure-packages.sh fuzz
	./fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
