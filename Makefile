# The two commands of the README: `make run` builds and starts the game on the generated
# data, `make test` builds everything with the sanitizers and runs every test.
JOBS ?= $(shell nproc)
ARGS ?=
CMAKE_FLAGS = -G Ninja -Wno-dev

.PHONY: run build test tsan bench fuzz deps clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_TESTS=OFF -DSKARN_BENCH=OFF
	cmake --build build -j $(JOBS) --target skarn skarn_data

run: build
	build/skarn $(ARGS)

test: deps
	cmake -S . -B build-test $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DSKARN_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest -j $(JOBS) --output-on-failure --timeout 300

# Every test under ThreadSanitizer (TSAN_TESTS=regex narrows it, e.g. to thread|timer|event).
tsan: deps
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_TSAN=ON -DSKARN_BENCH=OFF
	cmake --build build-tsan -j $(JOBS) --target skarn_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) --output-on-failure -R '$(or $(TSAN_TESTS),.)'

# The fuzzers of the file loaders, built with clang and run for a bounded number of inputs each
# (FUZZ_SCALE=10 runs ten times as many).
FUZZ_SCALE ?= 1
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_FUZZ=ON -DSKARN_SANITIZE=ON -DSKARN_TESTS=OFF -DSKARN_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target skarn_fuzzers skarn_data
	scripts/run-fuzzers build-fuzz $(FUZZ_SCALE)

bench: deps
	cmake -S . -B build-bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DSKARN_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target skarn_bench
	build-bench/bench/skarn_bench $(ARGS)

clean:
	rm -rf build build-test build-tsan build-bench build-fuzz
