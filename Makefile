# The two commands people use: `make run` and `make test`. Each does its own set-up.
#   make test SANITIZE=1   builds into a separate folder with AddressSanitizer and UBSan.
#   make test CTEST_ARGS=... passes more options to ctest (say -R Name, or -LE endtoend).
#   make test TEST_JOBS=N    runs N tests at once (the build's JOBS, the cores, by default).
#   make bench             builds the benchmarks and runs them.
#   make test ENDTOEND=OFF leaves the end-to-end scenarios out of the build (CI's sanitized pass).
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Tests run in parallel: most wait on servers, the display or their own timers more than they compute.
TEST_JOBS ?= $(JOBS)
ENDTOEND ?= ON
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
CMAKE_FLAGS += -DVELTRIN_SANITIZE=ON -DVELTRIN_BENCHMARKS=OFF
else
BUILD_DIR ?= build
endif

.PHONY: all deps run-deps configure run-configure build test run screenshot bench clean

all: build

CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVELTRIN_ENDTOEND_TESTS=$(ENDTOEND) $(CMAKE_FLAGS)

# Everything the tests and benchmarks need, which must then be there.
deps:
	@if [ -z "$$VELTRIN_SKIP_DEPS" ]; then scripts/install-deps; fi

configure: deps
	@$(CONFIGURE) -DVELTRIN_TESTS=ON >/dev/null

# `make run` installs only what the program and the service need; the tests join the build folder
# when Google Test happens to be installed.
run-deps:
	@if [ -z "$$VELTRIN_SKIP_DEPS" ]; then scripts/install-deps run; fi

run-configure: run-deps
	@$(CONFIGURE) -DVELTRIN_TESTS=AUTO >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS) --timeout 600 $(CTEST_ARGS) || { $(CURDIR)/scripts/show-failed-tests .; exit 1; }

# What `make run` starts: the program (with its web module and resources) and the stand-in service.
RUN_TARGETS = veltrin veltrin-service

run: run-configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)
	@scripts/run $(BUILD_DIR)

# The README's picture, docs/screenshot.png, drawn afresh.
screenshot: run-configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)
	@scripts/screenshot $(BUILD_DIR)

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf build build-sanitize
