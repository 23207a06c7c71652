# The two everyday commands:
#   make run    build the programs alone (and the web server where its packages
#               are there) and start the tutor from the run directory
#   make test   build everything and run every test
# (make programs builds what make run starts, and starts nothing; make builds
# everything the build directory is configured for.)
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all programs run test sanitize tidy format clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# A build directory make run configures has no tests, so that its configure
# speaks only of what running needs (make test turns them on).
$(BUILD)/build.ninja:
	@scripts/ensure-deps.sh build
	$(CONFIGURE) -DTUTOR_TESTS=OFF $(CMAKE_FLAGS)

programs: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target programs -j $(JOBS)

run: programs
	$(BUILD)/run/typing-tutor

test:
	@scripts/ensure-deps.sh test
	$(CONFIGURE) -DTUTOR_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS="-DTUTOR_SANITIZE=ON $(CMAKE_FLAGS)"

tidy: $(BUILD)/build.ninja
	scripts/run-clang-tidy.sh $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-sanitize
