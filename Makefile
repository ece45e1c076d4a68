# make test: install what is missing, build the sanitizer preset, run every test.
# make demo: build the release preset and run the demo on a fresh device.

PACKAGES := cmake ninja-build g++ mold pkg-config ccache libsqlite3-dev libgtest-dev binutils \
            binutils-mingw-w64-x86-64 cpp libfreetype-dev fonts-dejavu-core fonts-droid-fallback libpng-dev \
            imagemagick python3-pil python3-vobject libxml2-dev libxml2-utils tshark \
            libjpeg62-turbo-dev libgif-dev libexif-dev \
            libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libopencore-amrnb-dev librsvg2-dev \
            libcairo2-dev zlib1g-dev ffmpeg libcurl4-openssl-dev libmicrohttpd-dev
JOBS ?= $(shell nproc)

.PHONY: all deps build test demo release clean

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
	cmake --build --preset release -j $(JOBS) --target tessaly corvane lunkett halvex ferrow tarvik glimra tessaly-mmsc

demo: release
	./tools/demo.sh build-release

clean:
	rm -rf build build-release
