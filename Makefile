# The project's commands. `make run` builds and starts the game; `make showcase` the engine's demonstration pages;
# `make test` builds and runs the tests.
BUILD_DIR      ?= build
TEST_BUILD_DIR ?= build-test
FUZZ_BUILD_DIR ?= build-fuzz
JOBS           ?= $(shell nproc)
CMAKE_GEN      := -G Ninja

.PHONY: deps configure build run showcase test bench clean

deps:
	@bash scripts/install-deps.sh

# Configured once; the build itself configures again when a CMake file changes.
configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DLK_BUILD_TESTS=OFF >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# `make run PACKED=1` starts the game as a player gets it: its packed packages in one game.pack, in packed mode.
run: build
ifeq ($(PACKED),1)
	@bash scripts/layout-packed-game.sh $(BUILD_DIR) $(BUILD_DIR)/packed-game
	cd $(BUILD_DIR)/packed-game && ./lkgame
else
	cd $(BUILD_DIR)/game && ./lkgame
endif

# The showcase runs from its own folder: the game's data with the showcase's package laid over it.
showcase: build
	cd $(BUILD_DIR)/showcase && ./lkshowcase

# Layer check first; then the fuzz targets (clang, their own folder), which the tests run beside the unit tests.
test: deps
	@python3 scripts/check-layers.py src
	@command -v clang++ >/dev/null || { echo "make test: clang++ is missing; scripts/install-deps.sh installs it" >&2; exit 1; }
	@cmake -S . -B $(FUZZ_BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target lk_fuzzers
	@cmake -S . -B $(TEST_BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLK_SANITIZE=ON -DLK_WERROR=ON -DLK_BUILD_BENCH=OFF -DLK_FUZZ_DIR=$(abspath $(FUZZ_BUILD_DIR)) >/dev/null
	@cmake --build $(TEST_BUILD_DIR) -j $(JOBS)
	@cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(FUZZ_BUILD_DIR)
