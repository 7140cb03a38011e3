# Top-level entry points. `make test` and `make run` install what is missing first.
BUILD_DIR ?= build
GENERATOR ?= Ninja
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build bootstrap configure package test fuzz run bench screenshots windows clean format

all: build

bootstrap:
	bash scripts/bootstrap.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: bootstrap
	$(MAKE) build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# Every reader fuzz target for FUZZ_SECONDS each (default 600), from the corpus of earlier runs.
FUZZ_SECONDS ?= 600
fuzz: bootstrap
	$(MAKE) build
	bash tests/fuzz/readers/run.sh $(BUILD_DIR)/fuzz-readers $(FUZZ_SECONDS)

# The Debian packages zirar-manager and zirar-manager-dev in $(BUILD_DIR)/package/.
package: bootstrap
	$(MAKE) build
	cmake --build $(BUILD_DIR) --target package

run: bootstrap
	$(MAKE) build
	bash scripts/run.sh $(BUILD_DIR)

bench: bootstrap
	$(MAKE) build
	bash scripts/bench.sh $(BUILD_DIR)

screenshots: bootstrap
	$(MAKE) build
	bash scripts/screenshots.sh $(BUILD_DIR)

windows:
	ZV_WITH_WINDOWS=1 bash scripts/bootstrap.sh
	bash scripts/windows.sh

format:
	find manager maintctl callvex tools tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-win
