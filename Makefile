# Two commands for a newcomer on Debian 12:
#   make run   set up, build and start Tamrix on the bundled example
#   make test  set up, check the layout, build and run every test, then
#              again as a Release build and under ASan/UBSan, and the tests
#              of the worker threads under ThreadSanitizer
#   make fuzz  build the libFuzzer targets with clang and run each for
#              FUZZ_SECONDS (default 60) with FUZZ_WORKERS processes (default 1),
#              and print the executions of each

BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_RELEASE ?= build-release
BUILD_TSAN ?= build-tsan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1
JOBS       ?= $(shell nproc)
EXAMPLE    ?= examples/DEMO.HSO
PREFIX     ?= /usr/local

PACKAGES := cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev \
            libgtest-dev libgmock-dev libbenchmark-dev console-setup-linux \
            xvfb xdotool xauth clang-format man-db desktop-file-utils python3 \
            sigrok-cli gtkwave shared-mime-info libxml2-utils x11-apps x11-utils \
            sdcc sdcc-ucsim

# libFuzzer comes with clang's runtime libraries.
FUZZ_PACKAGES := clang libclang-rt-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps fuzz-deps configure build run install test test-asan test-release test-tsan \
        format-check fuzz bench clean

all: build

deps fuzz-deps:
	@missing=""; for p in $(if $(filter fuzz-deps,$@),$(PACKAGES) $(FUZZ_PACKAGES),$(PACKAGES)); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tamrix $(if $(wildcard $(EXAMPLE)),$(EXAMPLE),)

# The program, its manual page, desktop entry and examples under PREFIX.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTAMRIX_SANITIZE=ON -DTAMRIX_BENCHMARKS=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

# The tests labelled `threads` (tests/CMakeLists.txt), the only programs
# this build makes: a plain ctest here also lists the others as not built.
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIX_TSAN=ON -DTAMRIX_BENCHMARKS=OFF
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target tamrix_thread_tests
	cd $(BUILD_TSAN) && ctest --output-on-failure -j $(JOBS) -L threads --no-tests=error

# Every project source must be as clang-format (with .clang-format) writes it.
format-check: deps
	find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | \
	  xargs -0 -r clang-format --dry-run --Werror

# The optimised build type warns differently; it must build and pass too.
test-release: deps
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DTAMRIX_BENCHMARKS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)
	cd $(BUILD_RELEASE) && ctest --output-on-failure -j $(JOBS)

test: format-check build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-release
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan

fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIX_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target tamrix_fuzzers
	tools/fuzz/run_fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_WORKERS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_RELEASE) $(BUILD_TSAN) $(BUILD_FUZZ)
