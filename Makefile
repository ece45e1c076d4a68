# make test: install what is missing, build the sanitizer preset, run every test.
# make demo: build the release preset and run the demo on a fresh device.
# make fuzz: build the fuzz harnesses with clang and libFuzzer and run each for
# FUZZ_SECONDS; inputs that crash one are left under build-fuzz/crashes/.
# make bench: build the benchmarks in the release preset and run them.
# make tsan: build the event hub's tests with ThreadSanitizer and run them.

PACKAGES := cmake ninja-build g++ mold pkg-config ccache libsqlite3-dev libgtest-dev binutils \
            binutils-mingw-w64-x86-64 cpp libfreetype-dev fonts-dejavu-core fonts-droid-fallback libpng-dev \
            imagemagick python3-pil python3-vobject libxml2-dev libxml2-utils tshark \
            libjpeg62-turbo-dev libgif-dev libexif-dev libimage-exiftool-perl \
            libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libopencore-amrnb-dev librsvg2-dev \
            libcairo2-dev zlib1g-dev ffmpeg libcurl4-openssl-dev libmicrohttpd-dev libssl-dev libcli11-dev
JOBS ?= $(shell nproc)

BENCH_PACKAGES := libbenchmark-dev

FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := clang libclang-rt-14-dev
# The harnesses' scratch devices go to memory where there is a memory file
# system: they write and sync files on every input.
FUZZ_TMPDIR ?= $(if $(wildcard /dev/shm),/dev/shm,/tmp)
FUZZ_TARGETS := mms_pdu wsp_push push_spool package smil xml drm gif jpeg png bmp wbmp qcp exif blacklist provisioning

.PHONY: all deps build test demo release bench fuzz tsan clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test: build
	ctest --preset asan -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tessaly tessaly-transport tessaly-messaging tessaly-pim corvane pravel lunkett halvex ferrow tarvik glimra engine vextor hadrel holmet amrenc \
	  tessaly-mmsc

demo: release
	./tools/demo.sh build-release

bench: deps
	$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target bench
	build-release/bin/bench_edit

# The libraries under test use the shared sanitizer runtime, which libFuzzer's
# own link does not put first; the order does not matter to these runs.
fuzz: deps
	$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_all
	@failed=""; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes/$$t; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  TMPDIR=$(FUZZ_TMPDIR) ASAN_OPTIONS=verify_asan_link_order=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    build-fuzz/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t/ build-fuzz/corpus/$$t tests/fuzz/$$t/corpus \
	    || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "crashed:$$failed (inputs under build-fuzz/crashes/)"; exit 1; fi

# make tsan: the event hub's tests under ThreadSanitizer, whose threads meet
# in the registry watches; not part of make test.
tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS) --target test_eventhub_tsan
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bin/test_eventhub_tsan

clean:
	rm -rf build build-release build-fuzz build-tsan
