# make test: install what is missing, build both trees, run every test under Wine.
# make run:  build, then start the client under Wine with a sample login.
.PHONY: all setup build test run clean

all: build

setup:
	tools/setup.sh

build: setup
	tools/build.sh

test: build
	tools/test.sh

run: build
	tools/run.sh

clean:
	rm -rf build
