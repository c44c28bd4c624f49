#!/bin/sh
echo Hidden >> started.log
